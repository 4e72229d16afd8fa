// The windows of the loaded forms: one FormWindow for each, the first form loaded being
// the main window that the others belong to, and the frame the window manager puts
// around a window, as last seen.
#pragma once

#include <QPointer>
#include <functional>
#include <map>

#include "forms/controls.h"

namespace view {

class FormWindow;
class QtPlatform;

class WindowRegistry {
public:
    WindowRegistry() = default;
    WindowRegistry(const WindowRegistry&) = delete;
    WindowRegistry& operator=(const WindowRegistry&) = delete;
    // Windows still open (a test that ends without closing) go, the dependent ones first.
    ~WindowRegistry();

    // Makes the form's window, inside its owner's (or the main window's) when it is not
    // the first.
    void open(forms::Form& form, QtPlatform& platform);
    // The form's window stops talking to the model and goes once its events are done.
    // True when it was the main window.
    bool close(forms::Form& form);

    FormWindow* window(const forms::Form& form) const;
    const forms::Form* mainForm() const { return main_; }
    void forEach(const std::function<void(FormWindow&)>& f) const;

    // The frame (border and title, in pixels) as last seen on a shown window, also given
    // to every open form as its frame estimate; until one has been seen, `side` and
    // `top` stay as given.
    void noteFrame(int side, int top);
    void frameEstimate(int& side, int& top) const;

private:
    std::map<const forms::Form*, QPointer<FormWindow>> windows_;
    const forms::Form* main_ = nullptr;
    int frameSide_ = -1, frameTop_ = -1;
};

}  // namespace view
