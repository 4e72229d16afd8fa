// The web view's windows and controls, and the page's input handed to the forms layer.
#include "web/view.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "forms/dnd.h"
#include "forms/text.h"

namespace web {

namespace {

using K = forms::Control::Kind;
using forms::Prop;

// The design's faces, by the page's names for the IPA Gothic faces it ships: the
// proportional one for a proportional face (the design's names carry a full-width P).
std::u16string faceFor(const forms::Font& f, const forms::Font& formFont) {
    // A control whose font has no name takes the form's font name. applyAll tests the same empty
    // name to choose the size, so face and size come from one font.
    const std::u16string& name = f.name.empty() ? formFont.name : f.name;
    // A full-width P anywhere in the name picks the proportional face, and so does having no name
    // on either the control or the form.
    return name.find(u'Ｐ') != std::u16string::npos || name.empty() ? u"VM PGothic" : u"VM Gothic";
}

// Null means the kind has no caption; applyAll and changed use that as their test before sending
// one. The casts rely on kind() naming the control's real class.
const std::u16string* captionOf(const forms::Control& c) {
    switch (c.kind()) {
        case K::Frame:
            return &static_cast<const forms::Frame&>(c).caption();
        case K::Label:
            return &static_cast<const forms::Label&>(c).caption();
        case K::OptionButton:
            return &static_cast<const forms::OptionButton&>(c).caption();
        case K::CheckBox:
            return &static_cast<const forms::CheckBox&>(c).caption();
        case K::CommandButton:
            return &static_cast<const forms::CommandButton&>(c).caption();
        default:
            return nullptr;
    }
}

// What a drop on the page carries, from the page's report: the colour's
// application/x-color bytes (one char each, `colourChars` of them) at the start of
// `text`, then the plain text.
forms::DragData droppedData(int types, const std::u16string& text, int colourChars) {
    forms::DragData d;
    // The count comes from the page, so it is held to 0..text.size(). With 10 units of text and
    // colourChars 8, units 0 to 7 are the colour and 8 and 9 the plain text; with colourChars 20
    // the plain text is empty.
    const size_t n = std::min(text.size(), static_cast<size_t>(std::max(colourChars, 0)));
    if (types & page::kDragText) d.text = text.substr(n);
    if (types & page::kDragColour) {
        std::string bytes;
        bool wide = false;
        for (size_t i = 0; i < n; ++i) {
            // A unit above 0xFF cannot be one byte of the colour. Masking it would give a
            // different colour, so the colour is dropped as a whole while the plain text is kept.
            wide = wide || text[i] > 0xFF;
            bytes += static_cast<char>(text[i] & 0xFF);
        }
        if (!wide) d.colour = forms::dnd::colourOfBytes(bytes);
    }
    return d;
}

// What a drag over the window carries, as far as the page knows it then: only its types
// (the browser keeps the values until the drop), which is all the question whether the
// window takes it needs.
forms::DragData draggedTypes(int types) {
    // The empty text and the colour 0 are placeholders that say "this type is present". Code that
    // receives this record may test whether the fields are set but must not use their values.
    forms::DragData d;
    if (types & page::kDragText) d.text.emplace();
    if (types & page::kDragColour) d.colour = forms::Colour{0};
    return d;
}

// The access key a caption marks with "&" (upper case), or 0.
char16_t accessKeyOf(std::u16string_view caption) {
    // Testing i + 1 against the size keeps an empty caption from wrapping below zero, and lets a
    // lone "&" at the end mark nothing. A doubled "&&" is a literal ampersand and is skipped
    // whole, so "Save && E&xit" gives X.
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&') continue;
        if (caption[i + 1] == u'&') {
            ++i;
            continue;
        }
        char16_t k = caption[i + 1];
        // Just a to z are folded; a digit or other character is returned as it stands. accessKey
        // and menuAccessKey fold their letter in the same way, so the two sides compare equal.
        if (k >= u'a' && k <= u'z') k = static_cast<char16_t>(k - u'a' + u'A');
        return k;
    }
    return 0;
}

}  // namespace

// ---- ControlView ----

ControlView::ControlView(forms::Control& c, FormView& form, int id) : control_(&c), form_(form), id_(id) {}

// detach may already have run from FormView::detach. A second run finds control_ null and leaves
// the control alone.
ControlView::~ControlView() { detach(); }

// Cuts the view off from its control while the object itself may live on. The comparison with this
// keeps a view attached later from being removed by an old one. From here on control_ is null,
// which changed, mirror, flushImage and FormView::viewById take as "gone".
void ControlView::detach() {
    Views::get().forget(this);
    if (control_ && control_->view() == this) control_->attachView(nullptr);
    control_ = nullptr;
}

// The page must know the id before any other call names it, so controlCreate comes first. The full
// state follows in applyAll. Whether the control can be dragged is read once here, so the
// onDragStart handler has to be set before the view is made.
void ControlView::create(int parent) {
    page::controlCreate(id_, form_.id(), parent, static_cast<int>(control_->kind()), control_->name());
    control_->attachView(this);
    applyAll();
    if (control_->onDragStart) page::controlDraggable(id_, true);
}

void ControlView::applyRect() {
    const forms::Rect& r = control_->rect();
    page::controlRect(id_, px(r.left), px(r.top), px(r.width), px(r.height));
}

void ControlView::applyColours() {
    // The page gets resolved colours, so it cannot follow a change of the system colours by
    // itself; Views::coloursChanged has them resolved and sent again.
    page::controlColours(id_, forms::resolveColour(control_->foreColor()),
                         forms::resolveColour(control_->backColor()));
}

void ControlView::applyAccessible() {
    // The value sent is kept so that changed can compare it with the current one and call the page
    // again only when it differs.
    accessibleValue_ = control_->accessibleValue ? control_->accessibleValue() : std::u16string();
    page::controlAccessible(id_, control_->accessibleName, control_->accessibleDescription, accessibleValue_);
}

void ControlView::markImage() {
    // Nothing is converted here. The pixels go out at the next Views::flush or repaintNow, so
    // several drawing steps during one event cost one transfer.
    imageDirty_ = true;
    Views::get().markImage(this);
}

void ControlView::applyAll() {
    forms::Control& c = *control_;
    applyRect();
    page::controlVisible(id_, c.visible());
    page::controlEnabled(id_, c.enabled());
    page::controlTip(id_, c.toolTip());
    const forms::Font& ff = form_.form()->font;
    // Points become CSS pixels at 96 to 72: a 9 point font is sent as 12 px.
    page::controlFont(id_, faceFor(c.font(), ff),
                      (c.font().name.empty() ? ff.points : c.font().points) * 96.0 / 72);
    applyColours();
    applyAccessible();
    if (const std::u16string* cap = captionOf(c)) {
        // Only a label can switch the access key off; for the other kinds with a caption "&" is
        // taken as the mark.
        const bool mnemonic = c.kind() != K::Label || static_cast<const forms::Label&>(c).mnemonic;
        page::controlCaption(id_, *cap, mnemonic);
    }
    switch (c.kind()) {
        case K::Label: {
            const auto& l = static_cast<const forms::Label&>(c);
            page::controlStyle(id_, static_cast<int>(l.alignment), l.transparent, l.border);
            break;
        }
        case K::TextBox: {
            const auto& t = static_cast<const forms::TextBox&>(c);
            // For a text box the second value tells whether the program handles key presses, and
            // the third is the maximum length.
            page::controlStyle(id_, t.multiLine, t.onKeyPress ? 1 : 0, t.maxLength);
            // The text goes before the caret, because the caret's start and length are positions
            // in that text.
            page::controlText(id_, t.text());
            page::controlCaret(id_, t.selStart(), t.selLength());
            break;
        }
        case K::PictureBox: {
            const auto& p = static_cast<const forms::PictureBox&>(c);
            page::controlStyle(id_, p.border, p.tabStop, 0);
            page::controlPointer(id_, p.pointer() == forms::PictureBox::Pointer::Crosshair);
            page::controlMarker(id_, p.marker().x, p.marker().y);
            // The picture is marked and not sent, so that an applyAll in the middle of an event
            // does not convert pixels that may still change.
            markImage();
            break;
        }
        case K::ComboBox: {
            const auto& cb = static_cast<const forms::ComboBox&>(c);
            std::u16string joined;
            for (size_t i = 0; i < cb.items().size(); ++i) {
                if (i) joined += u'\n';
                joined += cb.items()[i];
            }
            // The items go before the index, which counts into the list the page then has.
            page::controlItems(id_, joined);
            page::controlIndex(id_, cb.listIndex());
            break;
        }
        case K::OptionButton:
            page::controlValue(id_, static_cast<const forms::OptionButton&>(c).value() ? 1 : 0);
            break;
        case K::CheckBox:
            page::controlValue(id_, static_cast<const forms::CheckBox&>(c).value());
            break;
        case K::CommandButton:
            page::controlStyle(id_, static_cast<const forms::CommandButton&>(c).isDefault, 0, 0);
            break;
        case K::Frame:
            break;
    }
}

// Called with the property that changed, and by the dispatcher itself after a click to make the
// page agree with the control. A detached view ignores the call.
void ControlView::changed(Prop what) {
    if (!control_) return;
    forms::Control& c = *control_;
    switch (what) {
        case Prop::Geometry:
            applyRect();
            if (c.kind() == K::PictureBox) markImage();
            break;
        case Prop::Visible:
            page::controlVisible(id_, c.visible());
            break;
        case Prop::Enabled:
            page::controlEnabled(id_, c.enabled());
            break;
        case Prop::ToolTip:
            page::controlTip(id_, c.toolTip());
            break;
        case Prop::Font:
        case Prop::ForeColor:
        case Prop::BackColor:
            // These three send the whole state again. Views::coloursChanged depends on this: it
            // reports BackColor to have both colours resolved anew.
            applyAll();
            break;
        case Prop::Caption:
            if (const std::u16string* cap = captionOf(c))
                page::controlCaption(id_, *cap,
                                     c.kind() != K::Label || static_cast<const forms::Label&>(c).mnemonic);
            break;
        case Prop::Text:
        case Prop::Caret:
            if (c.kind() == K::TextBox) mirror();
            break;
        case Prop::Image:
            markImage();
            break;
        case Prop::Pointer:
            // The cast has no test of the kind. It relies on Pointer, like Marker below, being
            // reported by picture boxes alone.
            page::controlPointer(
                id_, static_cast<forms::PictureBox&>(c).pointer() == forms::PictureBox::Pointer::Crosshair);
            break;
        case Prop::Marker: {
            const auto m = static_cast<forms::PictureBox&>(c).marker();
            page::controlMarker(id_, m.x, m.y);
            break;
        }
        case Prop::Items:
        case Prop::ListIndex:
            if (c.kind() == K::ComboBox) {
                if (what == Prop::Items) {
                    // New items can leave the page's selected index without meaning, so the list
                    // and the index are sent again together.
                    applyAll();
                } else {
                    page::controlIndex(id_, static_cast<forms::ComboBox&>(c).listIndex());
                }
            }
            break;
        case Prop::Value:
        case Prop::Checked:
            if (c.kind() == K::OptionButton)
                page::controlValue(id_, static_cast<forms::OptionButton&>(c).value() ? 1 : 0);
            else if (c.kind() == K::CheckBox)
                page::controlValue(id_, static_cast<forms::CheckBox&>(c).value());
            break;
        case Prop::Focus:
            // Gaining the focus is passed on; losing it is not, since the control that gains it
            // makes its own call.
            if (c.hasFocus()) page::controlFocus(id_);
            break;
        default:
            break;
    }
    // The value assistive technology reads, whenever the control changed.
    if (control_ && control_->accessibleValue && control_->accessibleValue() != accessibleValue_)
        applyAccessible();
}

// Sends a marked picture at once, for a program that cannot wait until the event ends. flushImage
// clears the mark, so the next flush does not send the same pixels again.
void ControlView::repaintNow() { flushImage(); }

// Overwrites the page's text and caret with the control's own. The dispatcher calls this after
// typing and editing, so a character that a handler refused or altered does not stay on the page.
void ControlView::mirror() {
    if (!control_ || control_->kind() != K::TextBox) return;
    const auto& t = static_cast<const forms::TextBox&>(*control_);
    page::controlText(id_, t.text());
    page::controlCaret(id_, t.selStart(), t.selLength());
}

void ControlView::flushImage() {
    if (!control_ || control_->kind() != K::PictureBox || !imageDirty_) return;
    // The mark is cleared before the size is tested, so an empty picture counts as done and is
    // looked at again only after another markImage.
    imageDirty_ = false;
    const forms::Surface& s = static_cast<forms::PictureBox&>(*control_).image();
    const int w = s.width(), h = s.height();
    if (w <= 0 || h <= 0) return;
    // Every byte is written below: the buffer is not cleared first (a vector would be,
    // byte by byte, which for the palette's field costs milliseconds at the start).
    const std::unique_ptr<uint8_t[]> rgba(new uint8_t[static_cast<size_t>(w) * static_cast<size_t>(h) * 4]);
    const forms::Colour* p = s.data();
    for (size_t i = 0, n = static_cast<size_t>(w) * static_cast<size_t>(h); i < n; ++i) {
        // A colour holds red in its lowest byte, then green, then blue, while the page wants the
        // bytes in the order R, G, B, A. The value 0x00FF80 gives red 0x80, green 0xFF and blue
        // 0x00. The unsigned copy keeps the shifts free of the sign.
        const auto v = static_cast<uint32_t>(p[i]);
        rgba[4 * i] = static_cast<uint8_t>(v & 0xFF);
        rgba[4 * i + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
        rgba[4 * i + 2] = static_cast<uint8_t>((v >> 16) & 0xFF);
        // The colour's top byte is not used: each pixel is sent opaque.
        rgba[4 * i + 3] = 255;
    }
    // The buffer is freed when this function returns, so the page has to take the pixels during
    // the call.
    page::controlImage(id_, w, h, rgba.get());
}

// ---- FormView ----

FormView::FormView(forms::Form& form, int id, bool main) : form_(&form), id_(id) {
    int flags = 0;
    if (form.minButton) flags |= page::kMinButton;
    if (form.border == forms::Form::Border::FixedDialog) flags |= page::kDialog;
    if (!form.menuBar.empty()) flags |= page::kMenuBar;
    if (form.showInTaskbar) flags |= page::kTaskbar;
    if (main) flags |= page::kMain;
    // The layer places the window with the frame the page draws.
    form.frameSide = kBorder * forms::kTwipsPerPixel;
    // The top of the frame counts the border and the title bar; the menu bar's height is kept
    // apart and set only for a form that has one.
    form.frameTop = (kBorder + kTitle) * forms::kTwipsPerPixel;
    if (!form.menuBar.empty()) form.menuHeight = kMenuBar * forms::kTwipsPerPixel;
    page::formCreate(id_, form.name(), form.caption(), flags, px(form.clientWidth), px(form.clientHeight));
    for (size_t i = 0; i < form.menuBar.size(); ++i)
        page::formMenu(id_, static_cast<int>(i), form.menuBar[i]->caption());
    for (forms::Control* c : form.controls()) {
        // The page's id for "directly in the client area". A container is found only if its view
        // was made earlier in this loop, so a form must list a container before the controls
        // inside it; otherwise the child lands in the client area.
        int parent = -1;
        if (c->container())
            if (ControlView* pv = viewOf(c->container())) parent = pv->id();
        auto cv = std::make_unique<ControlView>(*c, *this, Views::get().nextControlId());
        // The view is entered in byControl_ and controls_ before create runs, so a child later in
        // the loop can find it. The raw pointer is needed because cv is empty after the move.
        byControl_[c] = cv.get();
        ControlView* raw = cv.get();
        controls_.push_back(std::move(cv));
        raw->create(parent);
    }
    // The form gets its view once its controls have theirs, so a report of Visible can find the
    // view of the focused control.
    form.attachView(this);
    if (form.onDragDrop) page::formDropTarget(id_);
    applyPlace();
}

FormView::~FormView() { detach(); }

// The controls go first, then the window on the page. Setting form_ to null makes a second call,
// from the destructor, remove nothing twice. The control views stay in controls_, so a pointer to
// one that a running dispatch holds still points to an object.
void FormView::detach() {
    for (auto& c : controls_) c->detach();
    if (form_ && form_->view() == this) form_->attachView(nullptr);
    if (form_) page::formRemove(id_);
    form_ = nullptr;
}

ControlView* FormView::viewOf(const forms::Control* c) const {
    auto it = byControl_.find(c);
    return it == byControl_.end() ? nullptr : it->second;
}

ControlView* FormView::viewById(int id) const {
    for (const auto& c : controls_)
        if (c->id() == id) return c->control() ? c.get() : nullptr;
    return nullptr;
}

// Needs a form: call it only while form_ is not null.
void FormView::applyPlace() { page::formPlace(id_, px(form_->left()), px(form_->top())); }

void FormView::changed(Prop what) {
    if (!form_) return;
    switch (what) {
        case Prop::Caption:
            page::formCaption(id_, form_->caption());
            break;
        case Prop::Geometry:
            applyPlace();
            break;
        case Prop::Visible:
            // The place goes before the visibility, so the window does not appear at an old
            // position first.
            applyPlace();
            page::formShow(id_, form_->isVisible(), form_->isModal());
            // The focus follows formShow because a browser gives no focus to an element that is
            // not displayed.
            if (form_->isVisible() && form_->focused())
                if (ControlView* v = viewOf(form_->focused())) page::controlFocus(v->id());
            break;
        case Prop::WindowState:
            page::formState(id_, form_->state() == forms::Form::State::Minimized);
            break;
        default:
            break;
    }
}

// ---- Views ----

Views& Views::get() {
    static Views views;
    return views;
}

void Views::formLoaded(forms::Form& form) {
    // The first form loaded while there is no main form becomes the main one. formUnloaded clears
    // main_, so after the main form has gone the next one loaded takes its part.
    const bool main = !main_;
    if (main) main_ = &form;
    // Form ids count upwards here and are not given out again, so input queued for a closed window
    // does not find a newer one.
    forms_[&form] = std::make_unique<FormView>(form, nextForm_++, main);
}

void Views::formUnloaded(forms::Form& form) {
    auto it = forms_.find(&form);
    if (it != forms_.end()) {
        // The view is taken out of the map before it is detached, so lookups no longer find it. It
        // is not destroyed here, since the unload may come from a handler whose dispatch still
        // holds pointers to it and its controls; graveyard_ keeps it until the outermost dispatch
        // ends.
        std::unique_ptr<FormView> v = std::move(it->second);
        forms_.erase(it);
        v->detach();
        graveyard_.push_back(std::move(v));
    }
    if (&form == main_) main_ = nullptr;
}

FormView* Views::viewOf(const forms::Form& f) const {
    auto it = forms_.find(&f);
    return it == forms_.end() ? nullptr : it->second.get();
}

FormView* Views::formById(int id) const {
    for (const auto& [f, v] : forms_)
        if (v->id() == id) return v.get();
    return nullptr;
}

// A visible modal form comes before the main form as the owner of a message box. The result is
// null when there is neither.
FormView* Views::messageOwner() const {
    for (const auto& [f, v] : forms_)
        if (f->isModal() && f->isVisible()) return v.get();
    return main_ ? viewOf(*main_) : nullptr;
}

void Views::flush() {
    // The set is moved to a local, so a picture marked during the loop goes into a fresh set and
    // does not disturb this walk. The clear gives the moved-from set a known state.
    const std::set<ControlView*> dirty = std::move(dirtyImages_);
    dirtyImages_.clear();
    for (ControlView* v : dirty) v->flushImage();
}

void Views::coloursChanged() {
    // The controls are sent their new colours first, then the forms layer is told, so whatever its
    // handlers change comes on top.
    for (auto& [f, v] : forms_)
        for (const auto& c : v->controls())
            if (c->control()) c->changed(Prop::BackColor);
    forms::Form::userSysColoursChanged();
}

// Handles the queued input until there is none. The slot is refilled on each turn, which is why
// dispatch works on its own copy.
void Views::drain() {
    while (page::nextEvent()) dispatch(*page::eventSlot());
}

int Views::dispatch(const page::Event& in) {
    // The page has one slot. A handler that waits for input can cause another event to be written
    // there while this one is still being handled, so the rest of the function reads the copy.
    page::Event e = in;
    std::u16string text;
    if (e.text) {
        // The text is copied, the page's buffer freed, and both pointers to it cleared, so it
        // cannot be freed a second time. A negative length counts as 0.
        text.assign(e.text, static_cast<size_t>(std::max(e.textLength, 0)));
        std::free(e.text);
        e.text = nullptr;
        page::eventSlot()->text = nullptr;
    }
    // Dispatches can nest when a handler waits and takes more input. The count tells the outermost
    // one, which alone may destroy unloaded views.
    ++depth_;
    int result = 0;
    // An unknown form id, or an id of a closed window, leaves all four pointers null, and so does
    // an unknown control for the last two. The cases test the pointers they need.
    FormView* fv = formById(e.form);
    forms::Form* f = fv ? fv->form() : nullptr;
    ControlView* cv = fv ? fv->viewById(e.control) : nullptr;
    forms::Control* c = cv ? cv->control() : nullptr;
    using namespace page;
    // What no handler trapped ends here, as in the layer's own dispatcher: a beep, and
    // the page goes on.
    try {
        switch (e.type) {
            case kKeyDown:
                if (f) result = key(e, *fv, *f);
                break;
            case kKeyUp:
                if (f) result = f->userKeyUp(static_cast<int16_t>(e.a), static_cast<int16_t>(e.b)) ? 1 : 0;
                break;
            case kPointer:
                if (c) {
                    // A picture box in the tab order takes the focus with a press.
                    if (e.a == 0 && c->kind() == K::PictureBox && c->inTabOrder() && f && f->focused() != c &&
                        c->reachable()) {
                        // The focus moves before the press is delivered, so the press handler
                        // already finds it on the picture box. controlFocus brings the browser's
                        // own focus along.
                        f->userFocus(c);
                        page::controlFocus(cv->id());
                    }
                    c->userPointer(static_cast<forms::MouseAct>(e.a), static_cast<int16_t>(e.b),
                                   static_cast<int16_t>(e.c), e.x, e.y);
                }
                break;
            case kFocus:
                if (f) f->userFocus(c);
                break;
            case kClose:
                if (f) f->userClose();
                break;
            case kMinimise:
                if (f) f->userMinimize();
                break;
            case kRestore:
                if (f) f->userRestore();
                break;
            case kType:
                if (c && c->kind() == K::TextBox) {
                    auto& box = static_cast<forms::TextBox&>(*c);
                    // The page's selection (b the start, c the length) is put into the control
                    // before the character, so both sides agree on where it goes.
                    box.setSelStart(e.b);
                    box.setSelLength(e.c);
                    result = box.userType(static_cast<char16_t>(e.a));
                    // The handler may have closed the window. cv is still an object then, held in
                    // graveyard_ while this dispatch runs, and its null control says that there is
                    // nothing left to mirror.
                    if (cv->control()) cv->mirror();
                }
                break;
            case kEdit:
                if (c && c->kind() == K::TextBox) {
                    auto& box = static_cast<forms::TextBox&>(*c);
                    result = box.userEdit(text, e.a) ? 1 : 0;
                    if (cv->control()) cv->mirror();
                }
                break;
            case kSelect:
                if (c && c->kind() == K::ComboBox) static_cast<forms::ComboBox&>(*c).userSelect(e.a);
                if (cv && cv->control())
                    page::controlIndex(cv->id(), static_cast<forms::ComboBox&>(*c).listIndex());
                break;
            case kShowList:
                if (c && c->kind() == K::ComboBox) static_cast<forms::ComboBox&>(*c).userShowList(e.a != 0);
                break;
            case kClick:
                if (c) {
                    c->userClick();
                    // The control's value is sent whether or not the click changed it, so a choice
                    // that the browser has already shown on its own is put right.
                    if (cv->control()) cv->changed(Prop::Value);
                }
                break;
            case kMenuOpen:
                // a is the menu bar item, b the level to open and c the row it opens from. With b
                // 2 and c 3, the submenu is that of row 3 in popupRows_[1]. A row of an array has
                // no item and so opens nothing.
                if (fv && f && f->takesInput() && !forms::Form::modalShown()) {
                    if (e.b == 0) {
                        if (e.a >= 0 && e.a < static_cast<int>(f->menuBar.size()))
                            openMenu(*fv, e.a, 0, -1, *f->menuBar[static_cast<size_t>(e.a)]);
                    } else if (e.b - 1 < static_cast<int>(popupRows_.size())) {
                        const auto& rows = popupRows_[static_cast<size_t>(e.b - 1)];
                        if (e.c >= 0 && e.c < static_cast<int>(rows.size()) &&
                            rows[static_cast<size_t>(e.c)].item)
                            openMenu(*fv, popupTop_, e.b, e.c, *rows[static_cast<size_t>(e.c)].item);
                    }
                }
                break;
            case kMenuChoose:
                chooseRow(e.a, e.b);
                break;
            case kMenuClosed:
                popupRows_.clear();
                break;
            case kSessionEnd:
                if (main_) const_cast<forms::Form*>(main_)->userEndSession();
                break;
            case kAccessKey:
                if (f) result = accessKey(*f, *fv, static_cast<char16_t>(e.a));
                break;
            case kPicked:
                if (picked) {
                    // The callback is moved out and cleared before it runs, so it runs once per
                    // request, and it may set a new one for another pick without that being wiped
                    // afterwards.
                    auto p = std::move(picked);
                    picked = nullptr;
                    forms::deliver([&] { p(static_cast<forms::Colour>(e.a)); });
                }
                break;
            case kDragStart:
                if (c) {
                    if (const std::optional<forms::DragData> d = c->userDragStart()) {
                        // The flags tell the page which values are real: a missing text or colour
                        // is sent as an empty string, which alone could not be told from an empty
                        // text.
                        const int types = (d->text ? kDragText : 0) | (d->colour ? kDragColour : 0);
                        page::dragOffer(types, d->text.value_or(std::u16string()),
                                        d->colour ? forms::dnd::colourBytes(*d->colour) : std::string());
                        result = 1;
                    }
                }
                break;
            case kDragEnd:
                // The browser's drag took the button's release.
                if (c) c->userDragEnd(static_cast<int16_t>(forms::Button::Left), static_cast<int16_t>(e.c));
                break;
            case kDragOver:
                if (f) result = f->takesDrop(draggedTypes(e.a)) ? 1 : 0;
                break;
            case kDrop:
                if (f) result = f->userDrop(droppedData(e.a, text, e.b)) ? 1 : 0;
                break;
            case kColoursChanged:
                coloursChanged();
                break;
            case kPlaced:
                // The user moved the window by its title bar.
                if (f)
                    f->viewPlaced({static_cast<int>(e.x * forms::kTwipsPerPixel),
                                   static_cast<int>(e.y * forms::kTwipsPerPixel), f->width(), f->height()});
                break;
            default:
                break;
        }
    } catch (const std::exception&) {
        // After the beep the lines below still run, so the depth is counted down and the pictures
        // are sent. The result is 0 unless the case had set it before the throw.
        forms::platform().beep();
    }
    --depth_;
    // This runs for nested dispatches too, so pictures reach the page while an outer handler is
    // still waiting.
    flush();
    // At depth 0 no dispatch holds a pointer to a view any more, so those of unloaded forms can be
    // destroyed.
    if (depth_ == 0) graveyard_.clear();
    if (afterInput) afterInput();
    return result;
}

int Views::key(const page::Event& e, FormView& fv, forms::Form& f) {
    const auto code = static_cast<int16_t>(e.a), shift = static_cast<int16_t>(e.b);
    // The form sees the key first and may close itself. After that f must not be used; fv can
    // still be asked, because its destruction waits for the end of the dispatch. The result is 1
    // when the key was used, 0 when it is left to the page, and 2 for the keys that drop a combo
    // box's list.
    if (f.userKeyDown(code, shift, e.c != 0)) return 1;
    if (!fv.form()) return 1;  // the key closed the window
    forms::Control* c = f.focused();
    if (!c || !f.takesInput()) return 0;
    // Shift does not count here: Shift with Space or an arrow acts like the key alone.
    const bool plain = (shift & (forms::key::Alt | forms::key::Ctrl)) == 0;
    switch (c->kind()) {
        case K::CommandButton:
        case K::CheckBox:
        case K::OptionButton:
            // What the desktop's buttons do with the key themselves.
            if (code == forms::key::Space && plain) {
                c->userClick();
                // The click may have closed the window. The control's address serves here only as
                // a key for the lookup, and the view's null control then shows that it has gone.
                if (ControlView* v = fv.viewOf(c); v && v->control()) v->changed(Prop::Value);
                return 1;
            }
            return 0;
        case K::ComboBox: {
            auto& cb = static_cast<forms::ComboBox&>(*c);
            if (cb.listShown()) return 0;  // the page's open list takes it
            const int n = static_cast<int>(cb.items().size());
            // Tested before plain, since Alt+Down would otherwise be turned away as a key with
            // Alt.
            if ((code == forms::key::Down && (shift & forms::key::Alt)) || code == 115 /* F4 */) return 2;
            if (!plain || n == 0) return 0;
            // The moves stop at the ends and do not wrap. With 5 items and index 4, Down gives
            // min(4, 5) = 4: nothing is selected again, yet the key counts as used. With index -1,
            // Up and Down both give 0.
            int i = cb.listIndex();
            switch (code) {
                case forms::key::Up:
                case forms::key::Left:
                    i = std::max(0, i - 1);
                    break;
                case forms::key::Down:
                case forms::key::Right:
                    i = std::min(n - 1, i + 1);
                    break;
                case forms::key::Home:
                case forms::key::PageUp:
                    i = 0;
                    break;
                case forms::key::End:
                case forms::key::PageDown:
                    i = n - 1;
                    break;
                default:
                    return 0;
            }
            if (i != cb.listIndex()) cb.userSelect(i);
            return 1;
        }
        default:
            return 0;
    }
}

int Views::accessKey(forms::Form& f, FormView& fv, char16_t letter) {
    // A form that takes no input still answers 1, so the key counts as used and no menu or control
    // reacts.
    if (!f.takesInput()) return 1;
    if (letter >= u'a' && letter <= u'z') letter = static_cast<char16_t>(letter - u'a' + u'A');
    // A control's access key is the forms layer's, as in the other views (Alt with the
    // letter through Form::userKeyDown): a button pressed, an option chosen, a check box
    // toggled, a label giving the focus to the control it names.
    if (forms::Control* c = f.accessKeyControl(letter)) {
        f.userKeyDown(static_cast<int16_t>(letter), forms::key::Alt);
        if (ControlView* v = fv.viewOf(c); v && v->control()) v->changed(Prop::Value);
        return 1;
    }
    // Else the menu bar's.
    if (!forms::Form::modalShown())
        for (size_t i = 0; i < f.menuBar.size(); ++i)
            if (f.menuBar[i]->visible() && accessKeyOf(f.menuBar[i]->caption()) == letter) {
                // Controls have been tried first, so a letter used by both goes to the control.
                // Among menu bar items the first visible match wins.
                openMenu(fv, static_cast<int>(i), 0, -1, *f.menuBar[i]);
                return 1;
            }
    return 0;
}

namespace {

// An array's rows, from its shown items' indices: plain stores, no call that may unwind
// (a call that may unwind from a function with something to clean up goes out of the
// module and back, which 32,767 times over is most of a menu's opening).
template <class Row>
void fillRows(Row* out, forms::MenuArray& a, const int* shown, size_t n) {
    // The caller must have made room for n rows at out. The null item marks a row as belonging to
    // an array, which the row functions below test.
    for (size_t k = 0; k < n; ++k) {
        out[k].item = nullptr;
        out[k].array = &a;
        out[k].index = shown[k];
    }
}

// The rows whose captions are the longest in characters (as long as `longest`, or one
// less), at most `most` of them, written to `out`; their number. Rows from..to-1, of one
// array.
template <class Row>
int longestCaptions(const std::vector<Row>& rows, size_t from, size_t to, size_t longest, int most,
                    int* out) {
    // The length in characters only hints at the width in a proportional face, so near-longest
    // captions are offered too. With longest 12, captions of 11 and 12 characters pass and one of
    // 10 does not. Adding 1 to the size, not taking 1 from longest, avoids wrapping below zero
    // when longest is 0.
    int found = 0;
    for (size_t i = from; i < to && found < most; ++i)
        if (rows[i].array->caption(rows[i].index).size() + 1 >= longest) out[found++] = static_cast<int>(i);
    return found;
}

}  // namespace

int Views::rowFlags(const Row& r) {
    auto flagsOf = [](bool separator, bool checked, bool enabled) {
        return (separator ? page::kRowSeparator : 0) | (checked ? page::kRowChecked : 0) |
               (enabled ? 0 : page::kRowDisabled);
    };
    // A row has either an item or an array with an index. Only an item can have a submenu. A row
    // that is checked and disabled gives 2 + 4 = 6.
    if (r.item) {
        const forms::MenuItem& m = *r.item;
        return flagsOf(m.isSeparator(), m.checked(), m.enabled()) |
               (m.entries.empty() ? 0 : page::kRowSubmenu);
    }
    const forms::MenuArray& a = *r.array;
    if (!a.exists(r.index)) return page::kRowDisabled;  // gone while the pop-up is open
    return flagsOf(a.isSeparator(r.index), a.checked(r.index), a.enabled(r.index));
}

// The view points into the text of the item or array, so use it before the program can change the
// caption. An array item that has gone gives an empty caption.
std::u16string_view Views::rowCaption(const Row& r) {
    if (r.item) return r.item->caption();
    return r.array->exists(r.index) ? r.array->caption(r.index) : std::u16string_view();
}

void Views::addRowText(std::u16string& text, const Row& r) const {
    // A row adds at least its flags and two tabs, so the text is empty only before the first row,
    // and this test is enough to place the line breaks. A checked row "Grid" without a tooltip
    // becomes "2", tab, "Grid", tab.
    if (!text.empty()) text += u'\n';
    text += forms::u16(std::to_string(rowFlags(r)));
    text += u'\t';
    text += rowCaption(r);
    text += u'\t';
    if (r.item)
        text += r.item->toolTip();
    else if (r.array->exists(r.index))
        text += r.array->toolTip(r.index);
}

// Null stands for a level that is not open, as after a choice or a close has cleared the rows. The
// page can still ask about such a level, and the three callers then answer with empty text or -1.
const std::vector<Views::Row>* Views::popupRows(int level) const {
    if (level < 0 || level >= static_cast<int>(popupRows_.size())) return nullptr;
    return &popupRows_[static_cast<size_t>(level)];
}

void Views::openMenu(FormView& fv, int top, int level, int parentRow, forms::MenuItem& item) {
    // The item is told first that it is opening, so the rows below are read after its handler has
    // had the chance to change them.
    const std::vector<forms::MenuItem::Entry>& entries = item.userOpen();
    std::vector<Row> rows;
    // Its arrays: the rows where each starts and ends, the length of its longest caption.
    struct Span {
        size_t from, to, longest;
    };
    std::vector<Span> arrays;
    for (const auto& entry : entries) {
        if (entry.item) {
            // Hidden items get no row. The page's row numbers therefore count shown rows and are
            // not positions in entries.
            if (entry.item->visible()) rows.push_back({entry.item, nullptr, 0});
        } else if (entry.array) {
            // An array's items are read by index: they have no objects of their own.
            forms::MenuArray& a = *entry.array;
            // The buffer is made for the whole array, as the number of shown items is not known
            // yet. shownItems fills it, returns how many it wrote and sets longest; then the
            // buffer is cut to that number.
            std::vector<int> shown(static_cast<size_t>(a.size()));
            size_t longest = 0;
            shown.resize(static_cast<size_t>(a.shownItems(shown.data(), longest)));
            const size_t at = rows.size();
            // The end is exclusive: after 3 item rows, an array with 100 shown items covers 3 to
            // 103.
            arrays.push_back({at, at + shown.size(), longest});
            rows.resize(at + shown.size());
            fillRows(rows.data() + at, a, shown.data(), shown.size());
        }
    }
    const int count = static_cast<int>(rows.size());
    std::u16string text, widest;
    // With 64 rows the texts go along; with 65 the page gets the count and the captions to
    // measure, and fetches texts through menuRowsText.
    if (count <= page::kShortMenu) {
        for (const Row& r : rows) addRowText(text, r);
    } else {
        // A long pop-up's rows go to the page as it shows them; its width is that of its
        // widest captions: its items' and the longest of its arrays' (in characters).
        for (const Row& r : rows)
            if (r.item) {
                if (!widest.empty()) widest += u'\n';
                widest += r.item->caption();
            }
        for (const Span& span : arrays) {
            int measured[page::kShortMenu];
            const int n = longestCaptions(rows, span.from, span.to, span.longest, page::kShortMenu, measured);
            for (int k = 0; k < n; ++k) {
                if (!widest.empty()) widest += u'\n';
                widest += rowCaption(rows[static_cast<size_t>(measured[k])]);
            }
        }
    }
    // Opening a level drops the deeper ones: with levels 0 to 2 open, a new level 1 leaves 0 and
    // 1. The rows are stored before menuPopup, so the page finds them when it asks.
    popupRows_.resize(static_cast<size_t>(level) + 1);
    popupRows_[static_cast<size_t>(level)] = std::move(rows);
    popupForm_ = fv.id();
    // Kept for submenus: their open event is handled with this menu bar item.
    popupTop_ = top;
    page::menuPopup(fv.id(), top, level, parentRow, text, count, widest);
}

const std::u16string& Views::menuRowsText(int level, int from, int count) {
    rowsText_.clear();
    if (const std::vector<Row>* rows = popupRows(level)) {
        const int n = static_cast<int>(rows->size());
        // The range is cut to the rows there are: from 90 and count 20 in a pop-up of 100 give
        // rows 90 to 99. The text returned is a shared buffer, good until the next call.
        for (int i = std::max(from, 0); i < std::min(n, from + count); ++i)
            addRowText(rowsText_, (*rows)[static_cast<size_t>(i)]);
    }
    return rowsText_;
}

int Views::menuNextRow(int level, int from, int step) const {
    const std::vector<Row>* rows = popupRows(level);
    if (!rows || rows->empty()) return -1;
    const int n = static_cast<int>(rows->size());
    // Searches in steps from the given row and wraps at both ends, so that with a step of 1 or -1
    // the starting row is tried last.
    for (int k = 1; k <= n; ++k) {
        // The remainder of a negative number is negative in C++, hence the second + n. With 5
        // rows, from 0 and step -1: -1 % 5 is -1, plus 5 is 4, the last row.
        const int i = ((from + step * k) % n + n) % n;
        if (!(rowFlags((*rows)[static_cast<size_t>(i)]) & (page::kRowSeparator | page::kRowDisabled)))
            return i;
    }
    return -1;
}

int Views::menuAccessKey(int level, char16_t letter, int after) const {
    const std::vector<Row>* rows = popupRows(level);
    if (!rows) return -1;
    if (letter >= u'a' && letter <= u'z') letter = static_cast<char16_t>(letter - u'a' + u'A');
    int first = -1, next = -1, hits = 0;
    for (int i = 0; i < static_cast<int>(rows->size()); ++i) {
        const Row& r = (*rows)[static_cast<size_t>(i)];
        if (accessKeyOf(rowCaption(r)) != letter) continue;
        // Rows that cannot be chosen do not count as hits, so a disabled row with the same letter
        // does not stop a single usable one from being reported as the sole match.
        if (rowFlags(r) & (page::kRowSeparator | page::kRowDisabled)) continue;
        ++hits;
        if (first < 0) first = i;
        if (next < 0 && i > after) next = i;
    }
    if (!hits) return -1;
    // Two answers in one number: the row times 2, plus 1 when it is the sole match. A single match
    // at row 3 gives 7. With matches at rows 2 and 5, after 2 gives 10, and after 5 wraps to the
    // first and gives 4. -1 means no match.
    return (next >= 0 ? next : first) * 2 + (hits == 1 ? 1 : 0);
}

void Views::chooseRow(int level, int row) {
    if (level < 0 || level >= static_cast<int>(popupRows_.size())) return;
    const auto& rows = popupRows_[static_cast<size_t>(level)];
    if (row < 0 || row >= static_cast<int>(rows.size())) return;
    // A copy, not a reference: the next line destroys the rows.
    const Row r = rows[static_cast<size_t>(row)];
    // The menu is closed on both sides before the click, so a handler that waits for input or
    // opens another menu does not meet the old one. The pop-up also closes when a modal form then
    // stops the click.
    popupRows_.clear();
    page::menuCloseAll();
    if (forms::Form::modalShown()) return;
    if (r.array) {
        // The program may have removed the array item while the pop-up was open, so its index is
        // tested again before the click.
        if (r.array->exists(r.index)) r.array->userClick(r.index);
    } else if (r.item && r.item->enabled() && !r.item->isSeparator()) {
        r.item->userClick();
    }
}

}  // namespace web
