// A view that counts what it is told: immediate repaints and property changes.
#pragma once

#include <map>

#include "forms/controls.h"

struct CountingView : forms::View {
    void changed(forms::Prop p) override { ++changes[p]; }
    void repaintNow() override { ++repaints; }
    int repaints = 0;
    std::map<forms::Prop, int> changes;
};
