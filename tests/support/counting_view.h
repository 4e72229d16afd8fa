// A view that counts what it is told: immediate repaints and property changes. On the
// palette field each immediate repaint is one render. onRepaint, when set, runs at each
// repaint (to see the state a render happens in).
#pragma once

#include <functional>
#include <map>

#include "forms/controls.h"

struct CountingView : forms::View {
    void changed(forms::Prop p) override { ++changes[p]; }
    void repaintNow() override {
        ++repaints;
        if (onRepaint) onRepaint();
    }
    int repaints = 0;
    std::map<forms::Prop, int> changes;
    std::function<void()> onRepaint;
};
