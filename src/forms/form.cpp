// Windows: loading and unloading, placement, showing modeless and modal, window
// states, the close request, and the keyboard's Enter, Esc and focus.
#include "forms/controls.h"

namespace forms {

Form* Form::modal_form_ = nullptr;

bool Form::takesInput() const { return loaded_ && enabled_ && (!modal_form_ || modal_form_ == this); }

void Form::setCaption(std::u16string c) { assignProp(caption_, std::move(c), Prop::Caption); }

void Form::setLeft(int twips) { assignProp(outer_.left, twips, Prop::Geometry); }

void Form::setTop(int twips) { assignProp(outer_.top, twips, Prop::Geometry); }

void Form::load() {
    if (loaded_) return;
    loaded_ = true;
    if (!placed_) {
        outer_.width = clientWidth + 2 * frameSide;
        outer_.height = clientHeight + frameTop + menuHeight + frameSide;
    }
    platform().formLoaded(*this);
    if (onLoad) onLoad();
}

void Form::place() {
    outer_.width = clientWidth + 2 * frameSide;
    outer_.height = clientHeight + frameTop + menuHeight + frameSide;
    if (centerOnScreen && !placed_) {
        const auto [sw, sh] = platform().screenSizeTwips();
        outer_.left = (sw - outer_.width) / 2;
        outer_.top = (sh - outer_.height) / 2;
    } else if (centerOnOwner && owner) {
        outer_.left = owner->left() + (owner->width() - outer_.width) / 2;
        outer_.top = owner->top() + (owner->height() - outer_.height) / 2;
    }
    placed_ = true;
    notify(Prop::Geometry);
}

void Form::show() {
    if (!loaded_) load();
    if (visible_) return;
    if (!placed_ || centerOnOwner) place();
    visible_ = true;
    notify(Prop::Visible);
    if (onResize) onResize();
    if (onActivate) onActivate();
}

void Form::showModal() {
    if (modal_) fail(Failure::Kind::InvalidCall, "the form is shown modally already");
    Form* previous = modal_form_;
    modal_form_ = this;
    modal_ = true;
    try {
        show();
        if (visible_) platform().runModal(*this);
    } catch (...) {
        modal_ = false;
        modal_form_ = previous;
        if (visible_) hide();
        throw;
    }
    modal_ = false;
    modal_form_ = previous;
    if (visible_) hide();
}

void Form::hide() {
    if (!visible_) return;
    visible_ = false;
    notify(Prop::Visible);
}

bool Form::unload() {
    if (!loaded_) return true;
    int16_t cancel = 0;
    if (onQueryUnload) onQueryUnload(cancel, kByProgram);
    if (cancel != 0) return false;
    visible_ = false;
    loaded_ = false;
    focused_ = nullptr;
    notify(Prop::Loaded);
    platform().formUnloaded(*this);
    return true;
}

void Form::userClose() {
    if (!loaded_ || (modal_form_ && modal_form_ != this)) return;
    deliver([&] {
        int16_t cancel = 0;
        if (onQueryUnload) onQueryUnload(cancel, kByUser);
        if (cancel != 0 || !loaded_) return;
        visible_ = false;
        loaded_ = false;
        focused_ = nullptr;
        notify(Prop::Loaded);
        platform().formUnloaded(*this);
    });
}

void Form::setState(State s) {
    if (s == state_) return;
    state_ = s;
    notify(Prop::WindowState);
    if (onResize) deliver([&] { onResize(); });
}

void Form::userMinimize() {
    // A hidden window is minimised by nobody: a window manager that iconifies it with
    // its owner tells no user action.
    if (!takesInput() || !visible_) return;
    setState(State::Minimized);
}

void Form::userRestore() {
    if (!loaded_) return;
    setState(State::Normal);
}

CommandButton* Form::defaultButton() const {
    for (Control* c : controls_)
        if (c->kind() == Control::Kind::CommandButton && static_cast<CommandButton*>(c)->isDefault)
            return static_cast<CommandButton*>(c);
    return nullptr;
}

CommandButton* Form::cancelButton() const {
    for (Control* c : controls_)
        if (c->kind() == Control::Kind::CommandButton && static_cast<CommandButton*>(c)->isCancel)
            return static_cast<CommandButton*>(c);
    return nullptr;
}

void Form::userEnter() {
    if (!takesInput()) return;
    if (focused_ && focused_->kind() == Control::Kind::CommandButton) {
        focused_->userClick();
        return;
    }
    if (CommandButton* b = defaultButton()) b->userClick();
}

void Form::userEscape() {
    if (!takesInput()) return;
    if (CommandButton* b = cancelButton()) b->userClick();
}

void Form::userFocus(Control* c) {
    if (c && c->form() == this) focused_ = c;
}

}  // namespace forms
