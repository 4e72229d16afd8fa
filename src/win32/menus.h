// The menu bar of a FormWin: each top-level item is watched, so a change of its caption,
// state or visibility builds the bar again. Internal to the Win32 view.
#pragma once

#include "win32/formwin.h"

namespace win32 {

struct FormWin::TopView final : forms::View {
    TopView(FormWin& w, forms::MenuItem& i) : win(w), item(&i) { i.attachView(this); }
    ~TopView() override {
        if (item && item->view() == this) item->attachView(nullptr);
    }
    void changed(forms::Prop) override {
        if (win.form_) win.buildMenuBar();
    }
    FormWin& win;
    forms::MenuItem* item;
};

}  // namespace win32
