#include "qt/window_registry.h"

#include "qt/convert.h"
#include "qt/formwindow.h"

namespace view {

WindowRegistry::~WindowRegistry() {
    for (int pass = 0; pass < 2; ++pass) {
        for (auto& [form, w] : windows_) {
            if (!w || (pass == 0) == (form == main_)) continue;
            w->detach();
            delete w.data();
        }
    }
}

void WindowRegistry::open(forms::Form& form, QtPlatform& platform) {
    QWidget* parent = nullptr;
    if (!main_)
        main_ = &form;
    else
        parent = window(form.owner ? *form.owner : *main_);
    if (frameSide_ >= 0) {
        form.frameSide = twips(frameSide_);
        form.frameTop = twips(frameTop_);
    }
    windows_[&form] = new FormWindow(form, parent, platform);
}

bool WindowRegistry::close(forms::Form& form) {
    auto it = windows_.find(&form);
    if (it != windows_.end()) {
        QPointer<FormWindow> w = it->second;
        windows_.erase(it);
        if (w) {
            w->detach();
            w->hide();
            w->deleteLater();  // the unload may run inside one of its own widgets' events
        }
    }
    if (&form != main_) return false;
    main_ = nullptr;
    return true;
}

FormWindow* WindowRegistry::window(const forms::Form& form) const {
    auto it = windows_.find(&form);
    return it == windows_.end() ? nullptr : it->second.data();
}

void WindowRegistry::forEach(const std::function<void(FormWindow&)>& f) const {
    for (const auto& [form, w] : windows_)
        if (w) f(*w);
}

void WindowRegistry::frameEstimate(int& side, int& top) const {
    if (frameSide_ < 0) return;
    side = frameSide_;
    top = frameTop_;
}

void WindowRegistry::noteFrame(int side, int top) {
    if (side < 0 || top < 0) return;
    frameSide_ = side;
    frameTop_ = top;
    // Every form sizes its outer rectangle by the frame seen last, also the forms made
    // before it was seen (a dialog centred on its owner by its outer size).
    for (const auto& [form, w] : windows_) {
        if (!w || !w->form()) continue;
        w->form()->frameSide = twips(side);
        w->form()->frameTop = twips(top);
    }
}

}  // namespace view
