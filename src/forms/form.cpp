// Windows: loading and unloading, placement, showing modeless and modal, window
// states, the close request, and the keyboard's Enter, Esc and focus.
#include <algorithm>
#include <array>

#include "forms/controls.h"

namespace forms {

Form* Form::modal_form_ = nullptr;

namespace {

// The loaded forms, in the order they were loaded. Never destroyed, so that a form that
// outlives the others at the program's end still finds it.
std::vector<Form*>& loadedForms() {
    static auto* forms = new std::vector<Form*>;
    return *forms;
}

// The system colours as the layer last saw them, and on which platform; a scheme change
// that leaves all 25 as they were (a toolkit that tells every window of it, one at a
// time) repaints nothing again.
struct SeenSysColours {
    const Platform* platform = nullptr;
    std::array<Colour, kSysColourCount> values{};
};
SeenSysColours seen_sys_colours;

// True when the platform's system colours differ from the ones seen last; they are
// then the ones seen.
bool takeSysColours() {
    Platform& p = platform();
    std::array<Colour, kSysColourCount> now{};
    for (int n = 0; n < kSysColourCount; ++n) now[static_cast<size_t>(n)] = p.sysColour(n);
    if (seen_sys_colours.platform == &p && seen_sys_colours.values == now) return false;
    seen_sys_colours = {&p, now};
    return true;
}

}  // namespace

Form::~Form() { noteLoaded(false); }

void Form::noteLoaded(bool loaded) {
    std::erase(loadedForms(), this);
    if (!loaded) return;
    // The colours as the program's first form finds them: the first change is then told
    // apart from a notice that changes nothing.
    if (loadedForms().empty() || seen_sys_colours.platform != &platform()) takeSysColours();
    loadedForms().push_back(this);
}

void Form::userSysColoursChanged() {
    if (!takeSysColours()) return;
    // A copy: a handler may load or unload a form.
    const std::vector<Form*> forms = loadedForms();
    for (Form* f : forms) {
        if (std::find(loadedForms().begin(), loadedForms().end(), f) == loadedForms().end()) continue;
        for (Control* c : f->controls_) {
            if (isSysColour(c->foreColor())) c->notify(Prop::ForeColor);
            if (isSysColour(c->backColor())) c->notify(Prop::BackColor);
        }
        if (f->onSysColourChange) deliver([&] { f->onSysColourChange(); });
    }
}

bool Form::takesInput() const { return loaded_ && enabled_ && (!modal_form_ || modal_form_ == this); }

bool Form::takesDrop(const DragData& data) const {
    return onDragDrop && takesInput() && (data.text || data.colour);
}

bool Form::userDrop(const DragData& data) {
    if (!takesDrop(data)) return false;
    deliver([&] { onDragDrop(data); });
    return true;
}

void Form::setCaption(std::u16string c) { assignProp(caption_, std::move(c), Prop::Caption); }

void Form::setLeft(int twips) { assignProp(outer_.left, twips, Prop::Geometry); }

void Form::setTop(int twips) { assignProp(outer_.top, twips, Prop::Geometry); }

void Form::load() {
    if (loaded_) return;
    loaded_ = true;
    noteLoaded(true);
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

bool Form::closeFor(int16_t reason) {
    // A close asked for again while QueryUnload runs (its handler, or a handler it runs,
    // closes the form) is the same close: QueryUnload runs once.
    if (closing_) return false;
    int16_t cancel = 0;
    closing_ = true;
    try {
        if (onQueryUnload) onQueryUnload(cancel, reason);
    } catch (...) {
        closing_ = false;
        throw;
    }
    closing_ = false;
    if (!loaded_) return true;  // a handler unloaded it already
    if (cancel != 0) return false;
    visible_ = false;
    loaded_ = false;
    noteLoaded(false);
    focused_ = nullptr;
    heldLabel_ = nullptr;
    heldKey_ = 0;
    notify(Prop::Loaded);
    platform().formUnloaded(*this);
    return true;
}

bool Form::unload() {
    if (!loaded_) return true;
    return closeFor(kByProgram);
}

void Form::userClose() {
    if (!loaded_ || (modal_form_ && modal_form_ != this)) return;
    deliver([&] { closeFor(kByUser); });
}

bool Form::userEndSession() {
    if (!loaded_) return true;
    deliver([&] { closeFor(kBySession); });
    return !loaded_;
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
    if (c && c->form() != this) return;
    if (c != heldLabel_) releaseHeldLabel(0);
    if (c) focused_ = c;
}

// ---- the keyboard ----

namespace {

using K = Control::Kind;

bool is(const Control* c, K k) { return c && c->kind() == k; }

}  // namespace

std::vector<Control*> Form::tabOrder() const {
    std::vector<Control*> order;
    order.reserve(controls_.size());
    std::vector<Control*> labels;  // pressable labels, placed after their container's last stop
    for (Control* c : controls_) {
        if (!c->inTabOrder()) continue;
        if (is(c, K::Label)) {
            labels.push_back(c);
        } else {
            order.push_back(c);
        }
    }
    for (Control* l : labels) {
        auto at = order.end();
        for (auto it = order.begin(); it != order.end(); ++it)
            if ((*it)->container() == l->container()) at = it + 1;
        if (at == order.end()) {
            // No other stop in its container: its own place in creation order.
            at = order.begin();
            for (Control* c : controls_) {
                if (c == l) break;
                if (at != order.end() && *at == c) ++at;
            }
        }
        order.insert(at, l);
    }
    return order;
}

void Form::focusTo(Control* c) {
    if (c != heldLabel_) releaseHeldLabel(0);
    focused_ = c;
    c->notify(Prop::Focus);
}

void Form::moveFocus(bool forward) {
    const std::vector<Control*> order = tabOrder();
    const int n = static_cast<int>(order.size());
    if (n == 0) return;
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (order[static_cast<size_t>(i)] == focused_) at = i;
    if (at < 0) at = forward ? n - 1 : 0;  // the focus is nowhere in the order: from an end
    for (int step = 1; step <= n; ++step) {
        Control* c = order[static_cast<size_t>(((at + (forward ? step : -step)) % n + n) % n)];
        if (!c->reachable()) continue;
        focusTo(c);
        // A one-line box reached from the keyboard has its text selected, so typing
        // replaces it; a box of several lines keeps its caret.
        if (is(c, K::TextBox) && !static_cast<TextBox*>(c)->multiLine) {
            auto* box = static_cast<TextBox*>(c);
            box->setSelStart(0);
            box->setSelLength(static_cast<int>(box->text().size()));
        }
        return;
    }
}

bool Form::arrowInGroup(Control* c, bool forward) {
    std::vector<Control*> group;
    for (Control* o : controls_)
        if (is(o, K::OptionButton) && o->container() == c->container()) group.push_back(o);
    const int n = static_cast<int>(group.size());
    int at = 0;
    for (int i = 0; i < n; ++i)
        if (group[static_cast<size_t>(i)] == c) at = i;
    for (int step = 1; step < n; ++step) {
        Control* o = group[static_cast<size_t>(((at + (forward ? step : -step)) % n + n) % n)];
        if (!o->reachable()) continue;
        focusTo(o);
        o->userClick();  // selects it
        return true;
    }
    return true;
}

void Form::releaseHeldLabel(int16_t shift) {
    Control* l = heldLabel_;
    if (!l) return;
    heldLabel_ = nullptr;
    heldKey_ = 0;
    l->userMouseUp(static_cast<int16_t>(Button::Left), shift, 0, 0);
}

namespace {

// The access key a caption marks: the character after a single "&" ("&&" is a plain
// "&"), upper-cased; 0 for none.
char16_t accessKeyOf(const std::u16string& caption) {
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&') continue;
        const char16_t c = caption[i + 1];
        if (c == u'&') {
            ++i;
            continue;
        }
        return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
    }
    return 0;
}

const std::u16string* captionOf(const Control* c) {
    switch (c->kind()) {
        case K::Label:
            return static_cast<const Label*>(c)->mnemonic ? &static_cast<const Label*>(c)->caption()
                                                          : nullptr;
        case K::CommandButton:
            return &static_cast<const CommandButton*>(c)->caption();
        case K::OptionButton:
            return &static_cast<const OptionButton*>(c)->caption();
        case K::CheckBox:
            return &static_cast<const CheckBox*>(c)->caption();
        default:
            return nullptr;
    }
}

}  // namespace

Control* Form::accessKeyControl(char16_t letter) const {
    if (letter >= u'a' && letter <= u'z') letter = static_cast<char16_t>(letter - u'a' + u'A');
    for (Control* c : controls_) {
        const std::u16string* caption = captionOf(c);
        if (caption && accessKeyOf(*caption) == letter) return c;
    }
    return nullptr;
}

bool Form::useAccessKey(Control* c) {
    bool shown = true;
    for (const Control* p = c; p; p = p->container()) shown = shown && p->visible() && p->enabled();
    if (!shown) return true;  // the key is the control's all the same: nothing happens
    if (!is(c, K::Label)) {
        if (c->reachable() && c->canTakeFocus()) focusTo(c);
        c->userClick();
        return true;
    }
    // A label names the control created after it: the next one that takes the focus.
    bool after = false;
    for (Control* o : controls_) {
        if (o == c) {
            after = true;
            continue;
        }
        if (!after || !o->inTabOrder() || !o->reachable()) continue;
        focusTo(o);
        if (is(o, K::TextBox) && !static_cast<TextBox*>(o)->multiLine) {
            auto* box = static_cast<TextBox*>(o);
            box->setSelStart(0);
            box->setSelLength(static_cast<int>(box->text().size()));
        }
        return true;
    }
    return true;
}

bool Form::userKeyDown(int16_t code, int16_t shift, bool repeat) {
    if (!takesInput() || code == 0) return false;
    keyboardInUse = true;
    const bool alt = (shift & key::Alt) != 0, ctrl = (shift & key::Ctrl) != 0;
    if (code == key::Tab && !alt) {
        releaseHeldLabel(shift);
        moveFocus((shift & key::Shift) == 0);
        return true;
    }
    if (alt && !ctrl && ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9'))) {
        if (Control* c = accessKeyControl(static_cast<char16_t>(code))) {
            releaseHeldLabel(shift);
            return useAccessKey(c);
        }
    }
    if (heldLabel_ && code == heldKey_) return true;  // the pressing key's repeats
    Control* c = focused_;
    if (c && c->form() != this) c = nullptr;
    if (c && c->userKeyDown(code, shift)) return true;
    if (!takesInput()) return true;  // the handler closed or disabled the window
    c = focused_;

    if (is(c, K::Label) && static_cast<Label*>(c)->keyboardPress &&
        (code == key::Space || code == key::Enter) && !alt && !ctrl) {
        if (repeat || heldLabel_) return true;
        heldLabel_ = c;
        heldKey_ = code;
        c->userMouseDown(static_cast<int16_t>(Button::Left), shift, 0, 0);
        return true;
    }
    if (is(c, K::ComboBox) && static_cast<ComboBox*>(c)->listShown()) return false;
    const bool textBox = is(c, K::TextBox);
    if (code == key::Enter && !alt && !ctrl) {
        if (is(c, K::CommandButton)) {
            c->userClick();
            return true;
        }
        CommandButton* b = defaultButton();
        if (!b) return false;
        b->userClick();
        return true;
    }
    if (code == key::Esc && !alt && !ctrl) {
        CommandButton* b = cancelButton();
        if (!b) return false;
        b->userClick();
        return true;
    }
    const bool arrow = code == key::Left || code == key::Up || code == key::Right || code == key::Down;
    if (arrow && !alt && !ctrl && !textBox) {
        const bool forward = code == key::Right || code == key::Down;
        if (is(c, K::OptionButton)) return arrowInGroup(c, forward);
        if (is(c, K::CommandButton) || is(c, K::CheckBox)) {
            moveFocus(forward);
            return true;
        }
    }
    return false;
}

bool Form::userKeyUp(int16_t code, int16_t shift) {
    if (!heldLabel_ || code != heldKey_) return false;
    if (!takesInput()) {
        heldLabel_ = nullptr;
        heldKey_ = 0;
        return false;
    }
    releaseHeldLabel(shift);
    return true;
}

}  // namespace forms
