// The forms layer: windows, controls, menus and their events, with the semantics the
// program is written against. Events fire synchronously inside the statement that
// caused them, and only on a real change: writing a text box's text runs its Change
// inside the write, selecting a list entry runs the list's Click inside the select,
// selecting an option button runs its Click. Geometry is in twips. A view (the Qt
// front end) attaches to each element to draw it; the model never waits for it.
//
// Program calls (setText, setListIndex, ...) change the model and raise events.
// user... calls are what the view (or a test) reports of real input: they go through
// forms::deliver, so a failure that no handler trapped ends there with a beep.
//
// This layer knows nothing about colours beyond the packed value it stores, nor about
// the program that uses it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "forms/dnd.h"
#include "forms/failure.h"
#include "forms/gdi.h"
#include "forms/platform.h"

namespace forms {

class Form;

// What changed, as told to a view.
enum class Prop {
    Text,
    Caption,
    Caret,
    Visible,
    Enabled,
    Geometry,
    ForeColor,
    BackColor,
    ToolTip,
    Font,
    Image,
    Pointer,
    Marker,
    ListIndex,
    Items,
    Value,
    Checked,
    WindowState,
    Focus,
    Loaded,
    AccessibleValue,
};

class View {
public:
    virtual ~View() = default;
    virtual void changed(Prop what) = 0;
    // Repaint at once, not at the next ordinary repaint (a view may gather the requests
    // of one event into the paint pass that ends it).
    virtual void repaintNow() {}
};

// A face by name (empty: the desktop's own), a size in points and a character set; the
// program names the faces its design uses.
struct Font {
    std::u16string name;
    double points = 9;
    int charset = 0;
    bool operator==(const Font&) const = default;
};

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

enum class Button : int16_t { None = 0, Left = 1, Right = 2, Middle = 4 };
using MouseHandler = std::function<void(int16_t button, int16_t shift, float x, float y)>;

// What a view reports of the pointer. A double-click is a press like any other: its
// second press is reported as a Press, and its release as a Release.
enum class MouseAct { Press, Move, Release };

// Keys by the numbers a view reports them with (the Windows virtual-key codes; letters
// and digits are their upper-case characters), and the shift state: Shift 1, Ctrl 2,
// Alt 4.
namespace key {
inline constexpr int16_t Backspace = 8, Tab = 9, Enter = 13, Esc = 27, Space = 32, PageUp = 33, PageDown = 34,
                         End = 35, Home = 36, Left = 37, Up = 38, Right = 39, Down = 40, Insert = 45,
                         Delete = 46;
inline constexpr int16_t Shift = 1, Ctrl = 2, Alt = 4;
}  // namespace key

// Anything a view can attach to.
class Element {
public:
    Element() = default;
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;
    virtual ~Element() = default;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }

    void attachView(View* v) { view_ = v; }
    View* view() const { return view_; }

    // Immediate repaint.
    void refresh() {
        if (view_) view_->repaintNow();
    }

protected:
    void notify(Prop p) {
        if (view_) view_->changed(p);
    }
    // The guard every setter starts with: unchanged, so nothing happens; else the value
    // is stored and the view told. True when it changed, for setters that raise an event.
    template <class T, class U>
    bool assignProp(T& field, U&& value, Prop p) {
        if (field == value) return false;
        field = std::forward<U>(value);
        notify(p);
        return true;
    }

private:
    std::string name_;
    View* view_ = nullptr;
};

class Control : public Element {
public:
    enum class Kind { Frame, Label, TextBox, PictureBox, ComboBox, OptionButton, CheckBox, CommandButton };
    virtual Kind kind() const = 0;

    // Places the control in its form, inside `container` (nullptr: the form's client
    // area), at `r` twips. Controls are kept in creation order, which is also the tab
    // order.
    void create(Form& form, Control* container, std::string name, Rect r);

    Form* form() const { return form_; }
    Control* container() const { return container_; }

    const Rect& rect() const { return rect_; }
    void setRect(Rect r);

    bool visible() const { return visible_; }
    void setVisible(bool v);
    bool enabled() const { return enabled_; }
    void setEnabled(bool e);

    const std::u16string& toolTip() const { return toolTip_; }
    void setToolTip(std::u16string t);

    const Font& font() const { return font_; }
    void setFont(Font f);

    Colour foreColor() const { return foreColor_; }
    void setForeColor(Colour c);
    Colour backColor() const { return backColor_; }
    virtual void setBackColor(Colour c);

    // Gives the keyboard focus to this control; Failure(InvalidCall) when it cannot
    // take it (its window hidden or unloaded, the control hidden or disabled, or a
    // kind that never takes the focus).
    void setFocus();
    bool hasFocus() const;
    virtual bool canTakeFocus() const { return true; }
    // Reached by Tab and Shift+Tab (see Form::tabOrder): the kinds that take the focus,
    // a picture box that is a tab stop, a label the keyboard can press.
    virtual bool inTabOrder() const { return canTakeFocus(); }
    // Its window is shown and not minimised, and it and its containers are visible and
    // enabled: the focus can come to it now.
    bool reachable() const;

    MouseHandler onMouseDown, onMouseMove, onMouseUp;
    std::function<void()> onClick;
    // The fore or the back colour changed (inside the setter, only on a real change):
    // for a window that shows something of another window's control's colours.
    std::function<void()> onColorChange;
    // A key pressed while the control has the focus, before anything else sees it (Tab
    // excepted, which only moves the focus): by its key code (key::...) and the shift
    // state. The handler sets the code to 0 when it has used the key; the key then
    // does nothing more.
    std::function<void(int16_t& keyCode, int16_t shift)> onKeyDown;

    // What assistive technology (a screen reader) says of the control: a name, a longer
    // description, and, when set, its current value, read again whenever the control
    // changes. None of them is shown on the screen.
    std::u16string accessibleName;
    std::u16string accessibleDescription;
    std::function<std::u16string()> accessibleValue;

    // The state accessibleValue reads has changed: the view reads it again and tells
    // assistive technology.
    void accessibleValueChanged() { notify(Prop::AccessibleValue); }

    void userMouseDown(int16_t button, int16_t shift, float x, float y);
    void userMouseMove(int16_t button, int16_t shift, float x, float y);
    void userMouseUp(int16_t button, int16_t shift, float x, float y);
    virtual void userClick();
    // The pointer as a view sees it: `buttons` is the button pressed or released (for a
    // move, the set of buttons held), x and y are in pixels of the screen's layout
    // (15 twips each) from the control's top-left corner. The layer gives MouseDown,
    // MouseMove and MouseUp the position in the control's scale, and a left release
    // inside the control is also a Click.
    void userPointer(MouseAct what, int16_t buttons, int16_t shift, double x, double y);
    // Twips per reported pixel in the control's mouse events: 1 for a pixel-scale
    // picture box and the labels on it, 15 elsewhere.
    double pointerScale() const;
    // The key's KeyDown: true when the handler used it. The control need not have the
    // focus (Form::userKeyDown sends it there when it has).
    bool userKeyDown(int16_t keyCode, int16_t shift);

    // What a drag out of the control carries; unset: no drag starts on it.
    std::function<DragData()> onDragStart;
    // The pointer, pressed on the control, has moved farther than the system's drag
    // distance with the button held: what the view's drag is to carry. Nothing when the
    // control starts no drag (or takes no input now); the press then goes on as a press.
    std::optional<DragData> userDragStart();
    // The drag that userDragStart began is over, dropped or cancelled, and the button
    // that held it is up: MouseUp runs as for its release, but a drag is never a Click.
    void userDragEnd(int16_t button, int16_t shift);

protected:
    friend class Form;
    // Called when the control's rectangle is set (at creation and by setRect).
    virtual void rectChanged() {}
    Form* form_ = nullptr;
    Control* container_ = nullptr;
    Rect rect_;
    bool visible_ = true;
    bool enabled_ = true;
    std::u16string toolTip_;
    Font font_;
    Colour foreColor_ = static_cast<Colour>(0x80000012);  // button text
    Colour backColor_ = static_cast<Colour>(0x8000000F);  // button face
};

class Frame : public Control {
public:
    Kind kind() const override { return Kind::Frame; }
    const std::u16string& caption() const { return caption_; }
    void setCaption(std::u16string c);
    bool canTakeFocus() const override { return false; }

private:
    std::u16string caption_;
};

class Label : public Control {
public:
    enum class Align { Left, Right, Center };
    Kind kind() const override { return Kind::Label; }

    const std::u16string& caption() const { return caption_; }
    void setCaption(std::u16string c);

    Align alignment = Align::Left;
    bool transparent = false;  // the container shows through
    bool border = false;       // single fixed border
    bool mnemonic = true;      // "&" marks an access key; false: shown as is
    // The user reaches the label with Tab; Space or Enter there is a left button's
    // press and release (held as long as the key; the key's repeats are no presses).
    // The program itself still cannot give a label the focus.
    bool keyboardPress = false;
    bool canTakeFocus() const override { return false; }
    bool inTabOrder() const override { return keyboardPress; }

private:
    std::u16string caption_;
};

class TextBox : public Control {
public:
    Kind kind() const override { return Kind::TextBox; }

    const std::u16string& text() const { return text_; }
    // Changes the text; runs Change inside the write when the text differs. The caret
    // goes to the start, as after any program write. When an acceptance rule is set
    // and refuses the text, nothing changes and the write fails (InvalidCall).
    void setText(std::u16string t);

    // Caret position in UTF-16 units, 0..length, and the selection after it.
    int selStart() const { return selStart_; }
    void setSelStart(int pos);
    int selLength() const { return selLength_; }
    void setSelLength(int len);

    int maxLength = 0;  // 0: unlimited; limits what the user types or pastes
    bool multiLine = false;

    // Texts the box may hold. Unset: any text.
    std::function<bool(const std::u16string&)> accepts;

    std::function<void()> onChange;
    // The character typed, before it reaches the box; the handler may set it to 0.
    std::function<void(int16_t& keyAscii)> onKeyPress;

    // The user typed one character (a printable one, Backspace 8, or a control code
    // such as 22 for Ctrl+V): KeyPress first, then the character edits the text at the
    // caret, within maxLength. Returns the code that reached the box (0: discarded).
    int16_t userType(char16_t c);
    // The user's editing gave the box this text with the caret at `caret` (typing
    // through the view, Delete, a paste from the box's own menu, drag and drop). A text
    // the acceptance rule refuses, or over maxLength, is dropped with a beep and false.
    bool userEdit(std::u16string t, int caret);

private:
    void assign(std::u16string t);  // the guarded write without the acceptance rule
    std::u16string text_;
    int selStart_ = 0;
    int selLength_ = 0;
};

class PictureBox : public Control {
public:
    enum class Scale { Twips, Pixels };
    enum class Pointer { Default, Crosshair };
    Kind kind() const override { return Kind::PictureBox; }

    PictureBox();
    ~PictureBox() override;

    Scale scale = Scale::Twips;
    bool border = false;
    // Takes the keyboard focus in the tab order (and by a click on it); set before the
    // view is made.
    bool tabStop = false;
    bool inTabOrder() const override { return tabStop; }

    // The persistent image: as many pixels as the control is large (15 twips each).
    Surface& image() { return image_; }
    const Surface& image() const { return image_; }
    // The device context of the persistent image.
    int32_t hDC() const { return hdc_; }

    // Setting the back colour fills the image with it at once (a system code in its
    // current value).
    void setBackColor(Colour c) override;
    Colour fillColor() const { return fillColor_; }
    void setFillColor(Colour c) { fillColor_ = c; }

    // Clears the image to the back colour.
    void cls();
    // A box with corners (x1, y1) and (x2, y2) in the box's scale. Filled with the
    // fore colour when `solid`, else outlined in the fore colour and filled with the
    // fill colour. Cut at the image's edges. A pixel column p covers x from 15p to
    // 15p + 14 twips; the box covers the pixels from x1 up to but not including x2.
    void drawBox(double x1, double y1, double x2, double y2, bool solid);

    Pointer pointer() const { return pointer_; }
    void setPointer(Pointer p);

    // A point the view marks over the image while the box has the focus (where the
    // keyboard stands, in pixels), no part of the image itself; x < 0 for none.
    struct Point {
        int x = -1, y = -1;
        bool operator==(const Point&) const = default;
    };
    Point marker() const { return marker_; }
    void setMarker(Point p);

private:
    void rectChanged() override;
    void resizeImage();
    Surface image_;
    int32_t hdc_ = 0;
    Colour fillColor_ = 0;
    Pointer pointer_ = Pointer::Default;
    Point marker_;
};

class ComboBox : public Control {
public:
    Kind kind() const override { return Kind::ComboBox; }

    const std::vector<std::u16string>& items() const { return items_; }
    void addItem(std::u16string item);

    int listIndex() const { return listIndex_; }
    // Selects entry i (-1: none). Runs Click inside the call when the selection
    // changes. An index outside -1..count-1 fails (InvalidCall) and changes nothing.
    void setListIndex(int i);

    void userSelect(int i);
    // The view's list dropped down or closed. While it is down the list itself takes
    // Enter, Esc and the arrows.
    void userShowList(bool shown) { listShown_ = shown; }
    bool listShown() const { return listShown_; }

private:
    std::vector<std::u16string> items_;
    int listIndex_ = -1;
    bool listShown_ = false;
};

class OptionButton : public Control {
public:
    Kind kind() const override { return Kind::OptionButton; }
    const std::u16string& caption() const { return caption_; }
    void setCaption(std::u16string c);

    bool value() const { return value_; }
    // Selecting one deselects the other options of the same container and runs the
    // newly selected one's Click, inside the call, when the selection changes.
    // Deselecting runs nothing.
    void setValue(bool v);
    void userClick() override;  // selects it

private:
    std::u16string caption_;
    bool value_ = false;
};

// A check box in push-button style: a button that stays pressed while on.
class CheckBox : public Control {
public:
    Kind kind() const override { return Kind::CheckBox; }
    const std::u16string& caption() const { return caption_; }
    void setCaption(std::u16string c);

    int value() const { return value_; }  // 0 off, 1 on
    // Runs Click when the value changes.
    void setValue(int v);
    void userClick() override;  // toggles it

private:
    std::u16string caption_;
    int value_ = 0;
};

class CommandButton : public Control {
public:
    Kind kind() const override { return Kind::CommandButton; }
    const std::u16string& caption() const { return caption_; }
    void setCaption(std::u16string c);
    bool isDefault = false;  // Enter presses it
    bool isCancel = false;   // Esc presses it

private:
    std::u16string caption_;
};

class MenuArray;

// A menu item; a caption of "-" is a separator. Items hold their sub-items in order.
class MenuItem : public Element {
public:
    const std::u16string& caption() const { return caption_; }
    void setCaption(std::u16string c);
    bool checked() const { return checked_; }
    void setChecked(bool c);
    bool visible() const { return visible_; }
    void setVisible(bool v);
    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    bool isSeparator() const { return caption_ == u"-"; }
    const std::u16string& toolTip() const { return toolTip_; }
    void setToolTip(std::u16string t);

    std::function<void()> onClick;
    void userClick();
    // The item's sub-menu is about to open: its items may be brought up to date first.
    std::function<void()> onPopup;

    // Sub-menu entries: plain items or whole item arrays, in menu order.
    struct Entry {
        MenuItem* item = nullptr;
        MenuArray* array = nullptr;
    };
    std::vector<Entry> entries;
    void add(MenuItem& item) { entries.push_back({&item, nullptr}); }
    void add(MenuArray& array) { entries.push_back({nullptr, &array}); }
    // The user opens the item's sub-menu: Popup runs, and the entries come back as they
    // then stand, for the view to show. A view reads what an opening menu holds only
    // through this, so no menu opens without its refresh.
    const std::vector<Entry>& userOpen();

private:
    friend class MenuArray;
    // Told to the item's own view and, for an item of an array, to the array's.
    void changed(Prop p);
    std::u16string caption_;
    std::u16string toolTip_;
    MenuArray* array_ = nullptr;  // the array it is an item of
    bool checked_ = false;
    bool visible_ = true;
    bool enabled_ = true;
};

// A menu-item array: item 0 exists from the start; items 1.. are created and destroyed
// at run time. A created item takes over item 0's caption, check mark, enabled state
// and visibility.
//
// The items are rows of the array, not objects: their captions lie end to end in one
// text and their states in one small record each, since a favourites list holds up to
// 32,767 of them. Views read them by index (caption(i), visible(i), ...) and hear every
// change of any item through the array's own view. operator[] gives an item as a
// MenuItem of its own, made the first time it is asked for; from then on that object
// holds the item's state (the index accessors read it), until the item is destroyed.
class MenuArray : public Element {
public:
    MenuArray();
    ~MenuArray() override;

    MenuItem& operator[](int i);
    const MenuItem& operator[](int i) const;
    bool exists(int i) const;
    // One past the highest index that exists.
    int size() const { return static_cast<int>(rows_.size()); }

    // Item i, which must exist, read and changed without an object of its own. A caption
    // read so stays valid until the array next changes.
    std::u16string_view caption(int i) const;
    bool checked(int i) const { return state(i, kChecked); }
    bool visible(int i) const { return state(i, kVisible); }
    bool enabled(int i) const { return state(i, kEnabled); }
    bool isSeparator(int i) const { return caption(i) == u"-"; }
    const std::u16string& toolTip(int i) const;
    // The items that exist and are visible, in order: their indices written to `out`
    // (room for size() of them), their number returned, and the length of the longest
    // caption among them in `longest`. One pass for a view that lists them all.
    int shownItems(int* out, size_t& longest) const;
    void setCaption(int i, std::u16string_view c);
    void setVisible(int i, bool v) { setState(i, kVisible, v, Prop::Visible); }
    void setChecked(int i, bool c) { setState(i, kChecked, c, Prop::Checked); }
    void setEnabled(int i, bool e) { setState(i, kEnabled, e, Prop::Enabled); }

    // Creates item i; fails (InvalidCall) when it exists or i < 1 or i > 32767.
    void load(int i);
    // The same with this caption in place of item 0's, as load and then setCaption give.
    void load(int i, std::u16string_view caption);
    // Items first, first + 1, ... made at once, as load(i, caption) for each would make
    // them: their captions lie end to end in `captions`, caption k ending at ends[k]
    // (caption 0 starts at 0). Fails (InvalidCall) before any is made when one of them
    // exists or the last would be past 32767. The view hears of it once.
    void loadMany(int first, std::u16string_view captions, std::span<const uint32_t> ends);
    // Destroys item i; fails (InvalidCall) for item 0 or a missing item.
    void unload(int i);

    std::function<void(int16_t index)> onClick;
    void userClick(int i);

private:
    friend class MenuItem;
    enum : uint8_t { kExists = 1, kChecked = 2, kVisible = 4, kEnabled = 8, kObject = 16 };
    struct Row {
        uint32_t at = 0;      // the caption's start in text_
        uint32_t length = 0;  // and its length
        uint8_t flags = 0;
    };
    const Row& row(int i) const;
    MenuItem* object(int i) const;  // item i's own object, if it has one
    MenuItem& objectFor(int i) const;
    bool state(int i, uint8_t bit) const;
    void setState(int i, uint8_t bit, bool on, Prop p);
    void make(int i, std::u16string_view caption);
    uint8_t madeFlags() const;  // a new item's flags: item 0's state
    Row placed(std::u16string_view caption, uint8_t flags);
    void itemChanged(Prop p) { notify(p); }

    std::vector<Row> rows_;
    std::u16string text_;  // the captions of the rows without an object, end to end
    size_t unused_ = 0;    // characters of text_ no row points at any more
    mutable std::vector<std::unique_ptr<MenuItem>> objects_;  // by index; mostly empty
};

class Form : public Element {
public:
    enum class State { Normal, Minimized };
    enum class Border { Fixed, FixedDialog };
    // Close reasons for QueryUnload: the user (close box, system menu, Alt+F4), the
    // program's own unload, or the end of the session (log-out, shut-down).
    static constexpr int16_t kByUser = 0;
    static constexpr int16_t kByProgram = 1;
    static constexpr int16_t kBySession = 2;

    Form() = default;
    ~Form() override;

    const std::u16string& caption() const { return caption_; }
    void setCaption(std::u16string c);

    // Outer window rectangle in twips, screen coordinates.
    int left() const { return outer_.left; }
    int top() const { return outer_.top; }
    int width() const { return outer_.width; }
    int height() const { return outer_.height; }
    void setLeft(int twips);
    void setTop(int twips);
    // The view reports where the window manager really put the window.
    void viewPlaced(Rect outer) { outer_ = outer; }

    // The client area in twips (fixed).
    int clientWidth = 0;
    int clientHeight = 0;
    // Frame sizes used until a view reports real ones: border and caption, in twips.
    int frameSide = 60, frameTop = 345, menuHeight = 0;

    Border border = Border::Fixed;
    // What assistive technology calls the group of the option buttons placed on the
    // form itself (those in a frame are the frame's group, named by its caption).
    std::u16string optionGroupName;
    bool minButton = false;
    bool showInTaskbar = true;
    bool centerOnScreen = false;  // placed at the centre of the screen when first shown
    bool centerOnOwner = false;   // placed at the centre of `owner` when shown
    Form* owner = nullptr;
    Font font;

    bool loaded() const { return loaded_; }
    bool isVisible() const { return visible_; }
    bool isModal() const { return modal_; }
    State state() const { return state_; }
    bool enabled() const { return enabled_; }
    // Takes the user's input: loaded, enabled, and no other form shown modally.
    bool takesInput() const;
    // Some form is shown modally at the moment: menus take no input.
    static bool modalShown() { return modal_form_ != nullptr; }

    // Loads the form without showing it: the view creates its window, then Load runs.
    void load();
    void show();       // modeless; loads first when needed
    void showModal();  // blocks until the form is hidden or unloaded; other forms are disabled meanwhile
    void hide();
    // The program's unload: QueryUnload(cancel, kByProgram), then the window goes.
    // False when a handler cancelled, and for an unload asked for while QueryUnload
    // runs (the close under way decides).
    bool unload();

    // Control registry, in creation (tab) order.
    const std::vector<Control*>& controls() const { return controls_; }
    Control* focused() const { return focused_; }

    // Top-level menus in the menu bar.
    std::vector<MenuItem*> menuBar;

    std::function<void()> onLoad, onResize, onActivate;
    std::function<void(int16_t& cancel, int16_t reason)> onQueryUnload;
    // The desktop's system colours changed while the form is loaded (a new colour
    // scheme): runs once the form's controls that show a system colour were told to
    // repaint, for what the form works out from resolved colours.
    std::function<void()> onSysColourChange;

    // The view heard its toolkit say that the desktop's system colours may have changed.
    // When any of the 25 differs from what the layer last saw, every loaded form, in the
    // order they were loaded, has each control whose fore or back colour is a system
    // code repainted in the colour's new value, then its SysColourChange runs. The
    // colours the program holds stay as they are: a system code keeps being the code.
    static void userSysColoursChanged();

    // Real input reported by the view.
    void userClose();  // close box: QueryUnload(cancel, kByUser)
    // The session ends (log-out, shut-down, a termination signal, the session manager's
    // request): QueryUnload(cancel, kBySession), then the form unloads as after any
    // close, unless a handler cancelled. Also while another form is shown modally.
    // True when the form is unloaded afterwards.
    bool userEndSession();
    void userMinimize();
    void userRestore();
    // The control whose caption marks `letter` (A-Z or 0-9, either case) as its access
    // key with "&", in creation order; nullptr when none does.
    Control* accessKeyControl(char16_t letter) const;
    // The button Enter presses when no button has the focus, and the one Esc presses;
    // nullptr when the form has none.
    CommandButton* defaultButton() const;
    CommandButton* cancelButton() const;

    void userEnter();   // Enter: the focused button, else the default button
    void userEscape();  // Esc: the cancel button
    // The user moved the focus to `c`; nullptr: the window lost the keyboard focus
    // (a label held down by its key is let go).
    void userFocus(Control* c);

    // The controls Tab visits, in order: creation order, except that a label the
    // keyboard can press comes after the last control of its container that takes the
    // focus (the copy labels after the paste button).
    std::vector<Control*> tabOrder() const;

    // A key pressed while the form is active (`repeat`: the key's own repeat while
    // held). The layer routes it:
    // - Tab and Ctrl+Tab move the focus on, with Shift back, in every kind of control;
    // - Alt with a letter or digit that a control's caption marks with "&" uses that
    //   access key: a button is pressed, an option selected, a check box toggled, and a
    //   label gives the focus to the next control after it that takes the focus (the
    //   box it names). Any other Alt key is left to the menu bar;
    // - the focused control's KeyDown has it first;
    // - Space or Enter on a label the keyboard can press is a left press (released with
    //   the key);
    // - while a list is dropped down, the list takes its keys;
    // - Enter presses the focused button, else the default button; a text box takes it
    //   when the form has no default button. Esc presses the cancel button; a text box
    //   takes it when the form has none;
    // - the arrows select and focus the next or previous option of an option group
    //   (wrapping), and move the focus on or back from a button.
    // True when the layer used the key: the view then does nothing more with it. False:
    // the focused control's own handling applies (typing, the caret, a list's choice).
    bool userKeyDown(int16_t keyCode, int16_t shift, bool repeat = false);
    // The window's last input was a key, not a mouse press: the views then show focus
    // marks where a control draws its own (a picture box in the tab order).
    bool keyboardInUse = false;
    // A key let go; true when the layer used it (a label's press ends).
    bool userKeyUp(int16_t keyCode, int16_t shift);

    // A drop onto the window, anywhere on it; unset: the window takes none.
    std::function<void(const DragData& data)> onDragDrop;
    // Whether the window would take a drop of `data` now (the view's drag feedback): it
    // has a drop handler, takes input, and the data carries a text or a colour.
    bool takesDrop(const DragData& data) const;
    // The user dropped `data` onto the window; true when it was taken.
    bool userDrop(const DragData& data);

private:
    friend class Control;
    static Form* modal_form_;      // the form shown modally at the moment, if any
    void noteLoaded(bool loaded);  // kept in the list of loaded forms, or taken out
    // QueryUnload with `reason`, then the unload unless cancelled; true when unloaded.
    bool closeFor(int16_t reason);
    void place();
    void setState(State s);
    std::u16string caption_;
    Rect outer_;
    bool loaded_ = false;
    bool visible_ = false;
    bool modal_ = false;
    bool enabled_ = true;
    bool placed_ = false;
    State state_ = State::Normal;
    void moveFocus(bool forward);
    void focusTo(Control* c);
    bool arrowInGroup(Control* c, bool forward);
    bool useAccessKey(Control* c);
    void releaseHeldLabel(int16_t shift);
    std::vector<Control*> controls_;
    Control* focused_ = nullptr;
    bool closing_ = false;          // QueryUnload is running
    Control* heldLabel_ = nullptr;  // a label pressed by a key that is still down
    int16_t heldKey_ = 0;
};

}  // namespace forms
