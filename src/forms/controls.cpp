/*
 * Turns program writes and reported user input into state changes, view notices and events for the
 * controls. A setter stores the new value, tells the view, then runs the event, so a handler reads
 * the new state. The user calls first check that the form takes input, then run the handler or
 * setter inside deliver, where a failed handler ends. Pointer input is scaled before it reaches
 * the mouse events, and a left release inside the control leads on to a click. Picture boxes also
 * keep an image in step with their rectangle and colours.
 */
#include "forms/controls.h"

#include <algorithm>
#include <cmath>

namespace forms {
namespace {

// A control not yet placed in a form has none, so it takes no user input.
bool takesInput(const Form* f) { return f && f->takesInput(); }

}  // namespace

// ---- Control ----

void Control::create(Form& form, Control* container, std::string name, Rect r) {
    form_ = &form;
    container_ = container;
    setName(std::move(name));
    rect_ = r;
    font_ = form.font;  // a new control takes its window's font, as in a form designer
    // The form keeps a plain pointer and does not own the control. The order of these calls
    // becomes the order of controls().
    form.controls_.push_back(this);
    rectChanged();
}

void Control::setRect(Rect r) {
    if (r == rect_) return;
    rect_ = r;
    // Runs before the notice, so a picture box already has its image at the new size when the view
    // hears of the geometry.
    rectChanged();
    notify(Prop::Geometry);
}

void Control::setVisible(bool v) { assignProp(visible_, v, Prop::Visible); }

void Control::setEnabled(bool e) { assignProp(enabled_, e, Prop::Enabled); }

void Control::setToolTip(std::u16string t) { assignProp(toolTip_, std::move(t), Prop::ToolTip); }

void Control::setFont(Font f) { assignProp(font_, std::move(f), Prop::Font); }

void Control::setForeColor(Colour c) {
    if (assignProp(foreColor_, c, Prop::ForeColor) && onColorChange) onColorChange();
}

void Control::setBackColor(Colour c) {
    if (assignProp(backColor_, c, Prop::BackColor) && onColorChange) onColorChange();
}

bool Control::reachable() const {
    bool can = form_ && form_->loaded() && form_->isVisible() && form_->state() != Form::State::Minimized;
    // One hidden or disabled container anywhere up the chain makes the control unreachable, even
    // if its own flags are set.
    for (const Control* c = this; can && c; c = c->container_) can = c->visible_ && c->enabled_;
    return can;
}

void Control::setFocus() {
    if (!canTakeFocus() || !reachable())
        fail(Failure::Kind::InvalidCall, "the control cannot take the focus: " + name());
    form_->focusTo(this);
}

bool Control::hasFocus() const { return form_ && form_->focused() == this; }

void Control::userMouseDown(int16_t button, int16_t shift, float x, float y) {
    // Cleared ahead of the checks, so a press ends keyboard mode even when the control has no
    // handler for it.
    if (form_) form_->keyboardInUse = false;
    if (!takesInput(form_) || !onMouseDown) return;
    deliver([&] { onMouseDown(button, shift, x, y); });
}

void Control::userMouseMove(int16_t button, int16_t shift, float x, float y) {
    if (!takesInput(form_) || !onMouseMove) return;
    deliver([&] { onMouseMove(button, shift, x, y); });
}

void Control::userMouseUp(int16_t button, int16_t shift, float x, float y) {
    if (!takesInput(form_) || !onMouseUp) return;
    deliver([&] { onMouseUp(button, shift, x, y); });
}

void Control::userClick() {
    if (!takesInput(form_) || !enabled_ || !onClick) return;
    deliver([&] { onClick(); });
}

double Control::pointerScale() const {
    // Labels take the scale of the picture box they lie on.
    const Control* owner = this;
    // Only the direct container counts. At 10 pixels, a label on a pixel-scale box gets 10; on a
    // twips box or a frame it gets 150.
    if (kind() == Kind::Label && container_) owner = container_;
    const auto* pic = dynamic_cast<const PictureBox*>(owner);
    return pic && pic->scale == PictureBox::Scale::Pixels ? 1.0 : kTwipsPerPixel;
}

void Control::userPointer(MouseAct what, int16_t buttons, int16_t shift, double x, double y) {
    const double unit = pointerScale();
    const auto fx = static_cast<float>(x * unit), fy = static_cast<float>(y * unit);
    switch (what) {
        case MouseAct::Press:
            userMouseDown(buttons, shift, fx, fy);
            break;
        case MouseAct::Move:
            userMouseMove(buttons, shift, fx, fy);
            break;
        case MouseAct::Release: {
            userMouseUp(buttons, shift, fx, fy);
            const double w = static_cast<double>(rect_.width) / kTwipsPerPixel;
            const double h = static_cast<double>(rect_.height) / kTwipsPerPixel;
            // The right and bottom edges are outside: a control 1500 twips wide is 100 pixels, so
            // x = 99.5 clicks and x = 100 does not. MouseUp has run by now, and userClick checks
            // again whether input is taken.
            if (buttons == static_cast<int16_t>(Button::Left) && x >= 0 && y >= 0 && x < w && y < h)
                userClick();
            break;
        }
    }
}

std::optional<DragData> Control::userDragStart() {
    if (!takesInput(form_) || !enabled_ || !onDragStart) return std::nullopt;
    std::optional<DragData> data;
    deliver([&] { data = onDragStart(); });
    // Data with neither a text nor a colour starts no drag. If the handler fails, data is still
    // empty and the result is the same.
    if (data && !data->text && !data->colour) data.reset();
    return data;
}

void Control::userDragEnd(int16_t button, int16_t shift) { userMouseUp(button, shift, 0, 0); }

bool Control::userKeyDown(int16_t keyCode, int16_t shift) {
    if (!takesInput(form_) || !enabled_ || !onKeyDown) return false;
    // A local copy for the handler to change; zero afterwards means the key was used.
    int16_t code = keyCode;
    deliver([&] { onKeyDown(code, shift); });
    return code == 0;
}

// ---- Frame, Label ----

void Frame::setCaption(std::u16string c) { assignProp(caption_, std::move(c), Prop::Caption); }

void Label::setCaption(std::u16string c) { assignProp(caption_, std::move(c), Prop::Caption); }

// ---- TextBox ----

void TextBox::setText(std::u16string t) {
    if (t == text_) return;
    // Checked before the caret is touched, so a refused text leaves text, caret and selection as
    // they were.
    if (accepts && !accepts(t))
        fail(Failure::Kind::InvalidCall, "the text box " + name() + " refuses this text");
    selStart_ = 0;
    selLength_ = 0;
    assign(std::move(t));
}

void TextBox::assign(std::u16string t) {
    text_ = std::move(t);
    selStart_ = std::min(selStart_, static_cast<int>(text_.size()));
    selLength_ = std::min(selLength_, static_cast<int>(text_.size()) - selStart_);
    // Text and selection agree from here on, before the view or the Change handler can read them.
    notify(Prop::Text);
    if (onChange) onChange();
}

void TextBox::setSelStart(int pos) {
    pos = std::clamp(pos, 0, static_cast<int>(text_.size()));
    // With a selection present, writing the same position still goes on, because it drops the
    // selection.
    if (pos == selStart_ && selLength_ == 0) return;
    selStart_ = pos;
    selLength_ = 0;
    notify(Prop::Caret);
}

void TextBox::setSelLength(int len) {
    // The selection ends at the text's end at the latest: with 5 units and the caret at 3, a
    // length of 10 becomes 2.
    len = std::clamp(len, 0, static_cast<int>(text_.size()) - selStart_);
    if (len == selLength_) return;
    selLength_ = len;
    notify(Prop::Caret);
}

int16_t TextBox::userType(char16_t c) {
    if (!takesInput(form_) || !enabled_) return 0;
    int16_t code = static_cast<int16_t>(c);
    // Set back to true only after KeyPress returns, so a handler that fails discards the character
    // just as one that sets the code to 0.
    bool delivered = true;
    if (onKeyPress) {
        delivered = false;
        deliver([&] {
            onKeyPress(code);
            delivered = true;
        });
    }
    if (!delivered || code == 0) return 0;

    // The edit is made on a copy; text_ changes only if userEdit accepts the result.
    std::u16string t = text_;
    int caret = selStart_;
    if (code == 8) {
        if (selLength_ > 0) {
            t.erase(static_cast<size_t>(selStart_), static_cast<size_t>(selLength_));
        } else if (selStart_ > 0) {
            t.erase(static_cast<size_t>(selStart_ - 1), 1);
            --caret;
        } else {
            return code;
        }
    } else if (code < 32 && !(multiLine && (code == 13 || code == 9))) {
        return code;  // control codes edit nothing here
    } else {
        // Enter inserts two units, both counted against maxLength: "ab" with the caret at 1
        // becomes "a", CR, LF, "b" with the caret at 3.
        std::u16string ins =
            code == 13 ? std::u16string(u"\r\n") : std::u16string(1, static_cast<char16_t>(code));
        t.replace(static_cast<size_t>(selStart_), static_cast<size_t>(selLength_), ins);
        caret = selStart_ + static_cast<int>(ins.size());
        // Tested here as well as in userEdit so that a character over the limit is reported as
        // discarded, with 0.
        if (maxLength > 0 && static_cast<int>(t.size()) > maxLength) {
            platform().beep();
            return 0;
        }
    }
    userEdit(std::move(t), caret);
    return code;
}

bool TextBox::userEdit(std::u16string t, int caret) {
    if (!takesInput(form_) || !enabled_) return false;
    if ((maxLength > 0 && static_cast<int>(t.size()) > maxLength) || (accepts && !accepts(t))) {
        platform().beep();
        return false;
    }
    caret = std::clamp(caret, 0, static_cast<int>(t.size()));
    // An unchanged text only moves the caret, and Change does not run.
    if (t == text_) {
        setSelStart(caret);
        return true;
    }
    deliver([&] {
        // Set before assign, so the view and the Change handler find the caret at its new place.
        selStart_ = caret;
        selLength_ = 0;
        assign(std::move(t));
    });
    return true;
}

// ---- PictureBox ----

void PictureBox::rectChanged() { resizeImage(); }

// image_ is declared before hdc_, so the surface exists when its device context is made.
PictureBox::PictureBox() : hdc_(gdi::surfaceDC(image_)) {
    image_.onChanged = [this] { notify(Prop::Image); };
}

// Runs before the members are destroyed, so the context is released while its surface still
// exists.
PictureBox::~PictureBox() { gdi::releaseSurfaceDC(hdc_); }

void PictureBox::resizeImage() {
    // A part of a pixel is dropped: 1507 twips give 100 pixels.
    image_.resize(rect_.width / kTwipsPerPixel, rect_.height / kTwipsPerPixel, resolveColour(backColor_));
}

void PictureBox::setBackColor(Colour c) {
    const bool same = c == backColor_;
    backColor_ = c;
    // Filled even when the colour is the same, so writing the current colour again erases what was
    // drawn. Only a real change runs onColorChange.
    image_.fill(resolveColour(c));
    if (!same) notify(Prop::BackColor);
    notify(Prop::Image);
    if (!same && onColorChange) onColorChange();
}

void PictureBox::cls() {
    image_.fill(resolveColour(backColor_));
    notify(Prop::Image);
}

void PictureBox::drawBox(double x1, double y1, double x2, double y2, bool solid) {
    const double unit = scale == Scale::Twips ? kTwipsPerPixel : 1.0;
    auto px = [unit](double v) {
        const double p = std::nearbyint(v / unit);
        // The limit keeps a very large coordinate within int before the cast.
        return static_cast<int>(std::clamp(p, -1.0e6, 1.0e6));
    };
    int px0 = px(std::min(x1, x2)), px1 = px(std::max(x1, x2));
    int py0 = px(std::min(y1, y2)), py1 = px(std::max(y1, y2));
    // A box narrower than a pixel still shows: 30 to 33 twips round to column 2 at both ends, and
    // column 2 is drawn. Equal coordinates stay empty and draw nothing.
    if (px1 <= px0 && x1 != x2) px1 = px0 + 1;
    if (py1 <= py0 && y1 != y2) py1 = py0 + 1;
    if (px1 <= px0 || py1 <= py0) return;
    const Colour fore = resolveColour(foreColor_);
    if (solid) {
        image_.fillRect(px0, py0, px1, py1, fore);
    } else {
        image_.fillRect(px0, py0, px1, py1, fore);
        // The outline is what the inner fill leaves uncovered: a box over columns 0 to 9 is filled
        // again from 1 to 8.
        image_.fillRect(px0 + 1, py0 + 1, px1 - 1, py1 - 1, resolveColour(fillColor_));
    }
    notify(Prop::Image);
}

void PictureBox::setPointer(Pointer p) { assignProp(pointer_, p, Prop::Pointer); }

void PictureBox::setMarker(Point p) { assignProp(marker_, p, Prop::Marker); }

// ---- ComboBox ----

void ComboBox::addItem(std::u16string item) {
    items_.push_back(std::move(item));
    notify(Prop::Items);
}

void ComboBox::setListIndex(int i) {
    if (i < -1 || i >= static_cast<int>(items_.size()))
        fail(Failure::Kind::InvalidCall, "no such list entry in " + name());
    if (i == listIndex_) return;
    listIndex_ = i;
    notify(Prop::ListIndex);
    if (onClick) onClick();
}

void ComboBox::userSelect(int i) {
    if (!takesInput(form_) || !enabled_) return;
    // An index out of range fails inside deliver, so a view's bad report does not reach the caller
    // as a failure.
    deliver([&] { setListIndex(i); });
}

// ---- OptionButton, CheckBox, CommandButton ----

void OptionButton::setCaption(std::u16string c) { assignProp(caption_, std::move(c), Prop::Caption); }

void OptionButton::setValue(bool v) {
    if (v == value_) return;
    if (v && form_) {
        for (Control* c : form_->controls()) {
            // Options group by container; those directly on the form share a null container and so
            // form one group.
            if (c == this || c->kind() != Kind::OptionButton || c->container() != container_) continue;
            auto* other = static_cast<OptionButton*>(c);
            if (other->value_) {
                // Written directly, not through setValue, and before this option is set, so the
                // Click handler finds the others already off.
                other->value_ = false;
                other->notify(Prop::Value);
            }
        }
    }
    value_ = v;
    notify(Prop::Value);
    if (v && onClick) onClick();
}

void OptionButton::userClick() {
    if (!takesInput(form_) || !enabled_) return;
    // Click comes from setValue, so clicking the option already selected runs nothing.
    deliver([&] { setValue(true); });
}

void CheckBox::setCaption(std::u16string c) { assignProp(caption_, std::move(c), Prop::Caption); }

void CheckBox::setValue(int v) {
    if (assignProp(value_, v, Prop::Value) && onClick) onClick();
}

void CheckBox::userClick() {
    if (!takesInput(form_) || !enabled_) return;
    // Any value other than 0 counts as on and goes to 0.
    deliver([&] { setValue(value_ ? 0 : 1); });
}

void CommandButton::setCaption(std::u16string c) { assignProp(caption_, std::move(c), Prop::Caption); }

}  // namespace forms
