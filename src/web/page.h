// The page: the calls the view makes on the document (page.js holds their other half,
// the `VM` object), and the one record through which the page reports input. Each call
// is small and explicit: ids for windows and controls, CSS pixels for places and sizes,
// packed colours, UTF-16 texts.
#pragma once

#include <cstdint>
#include <string>

namespace web::page {

// ---- windows ----
// flags: kMinButton, kDialog, kMenuBar, kTaskbar, kMain.
inline constexpr int kMinButton = 1, kDialog = 2, kMenuBar = 4, kTaskbar = 8, kMain = 16;
void formCreate(int form, const std::string& name, const std::u16string& caption, int flags,
                double clientWidth, double clientHeight);
void formMenu(int form, int index, const std::u16string& caption);
void formPlace(int form, double left, double top);
void formShow(int form, bool visible, bool modal);
void formState(int form, bool minimised);
void formCaption(int form, const std::u16string& caption);
void formRemove(int form);
// The window takes drops (the page asks the program while a drag is over it).
void formDropTarget(int form);

// ---- controls ----
// kind: the forms layer's Control::Kind as a number; parent -1: the client area.
void controlCreate(int control, int form, int parent, int kind, const std::string& name);
void controlRect(int control, double left, double top, double width, double height);
void controlVisible(int control, bool visible);
void controlEnabled(int control, bool enabled);
void controlTip(int control, const std::u16string& tip);
void controlFont(int control, const std::u16string& face, double px);
void controlColours(int control, int32_t fore, int32_t back);
// A caption (frames, labels, buttons); mnemonic: "&" marks the access key.
void controlCaption(int control, const std::u16string& caption, bool mnemonic);
// Style bits of the kind: labels (alignment 0 left, 1 right, 2 centre; transparent;
// border), text boxes (multiline), buttons (default), picture boxes (border).
void controlStyle(int control, int a, int b, int c);
void controlText(int control, const std::u16string& text);
void controlCaret(int control, int start, int length);
void controlImage(int control, int width, int height, const uint8_t* rgba);
void controlValue(int control, int value);
void controlItems(int control, const std::u16string& joined);
void controlIndex(int control, int index);
void controlFocus(int control);
void controlMarker(int control, int x, int y);
void controlPointer(int control, bool crosshair);
// A drag may start on the control (the browser's drag, from a left press).
void controlDraggable(int control, bool draggable);
// What assistive technology says of the control (ARIA): its name, description and value
// (empty: none of its own).
void controlAccessible(int control, const std::u16string& name, const std::u16string& description,
                       const std::u16string& value);

// ---- menus ----
// A pop-up of `count` rows; it opens at `level` (0: from the menu bar item `top` of
// `form`; deeper: beside row `parentRow` of the pop-up one level up). A short one comes
// with all its rows, one a line: "flags\tcaption\ttooltip", flags a sum of kRow...; a long
// one (more than kShortMenu rows) with none: the page asks for the rows it shows
// (web_menu_rows), and `widest` holds the captions it measures for the pop-up's width.
inline constexpr int kRowSeparator = 1, kRowChecked = 2, kRowDisabled = 4, kRowSubmenu = 8;
inline constexpr int kShortMenu = 64;
void menuPopup(int form, int top, int level, int parentRow, const std::u16string& rows, int count,
               const std::u16string& widest);
void menuCloseAll();

// ---- drag and drop ----
// What the drag that is starting carries (the answer to kDragStart): flags a sum of
// kDragText and kDragColour; the colour as its application/x-color bytes, which the page
// puts on the drag as a string of one char per byte.
inline constexpr int kDragText = 1, kDragColour = 2;
void dragOffer(int flags, const std::u16string& text, const std::string& colourBytes);

// ---- platform services ----
int messageBoxOpen(const std::u16string& text, const std::u16string& caption, int icon, int ownerForm);
bool messageBoxDone(int box);
int32_t sysColour(int n);
double viewportWidth();
double viewportHeight();
void beep();
void clipboardWrite(const std::u16string& text);
// Waits for the browser's clipboard (the page keeps running meanwhile); false when it
// could not be read, and `text` is then the last text the page saw on it.
bool clipboardRead(std::u16string& text);
void storeSettings(const uint8_t* bytes, int length, bool present);
// The browser's file chooser for one file of `extension` (without the dot): waits until
// the user chose one (copied to `folder` of the memory file system; its path in `path`)
// or cancelled (false).
bool chooseFile(const std::u16string& extension, const std::string& folder, std::string& path);
// The browser saves these bytes as a download named `name`.
void download(const std::string& name, const uint8_t* bytes, int length);
bool eyeDropperAvailable();
void eyeDropperOpen();
void eyeDropperEnd();
void exitProgram(int status);
void ready();

// ---- input ----
// What the page reports. Filled by the page (page.js writes it in the module's memory)
// before it calls web_event, or by nextEvent from the queue of input that came while the
// program waited.
struct Event {
    double x = 0, y = 0;
    int32_t type = 0, form = -1, control = -1, a = 0, b = 0, c = 0;
    char16_t* text = nullptr;  // malloc'd by the page; the view frees it
    int32_t textLength = 0;
};
enum EventType : int32_t {
    kKeyDown = 1,
    kKeyUp,
    kPointer,
    kFocus,
    kClose,
    kMinimise,
    kRestore,
    kType,
    kEdit,
    kSelect,
    kShowList,
    kClick,
    kMenuOpen,
    kMenuChoose,
    kMenuClosed,
    kSessionEnd,
    kAccessKey,
    kPicked,
    kColoursChanged,
    kPlaced,
    // A drag is starting on the control: the view answers with dragOffer, or nothing
    // (no drag). kDragEnd: that drag is over (c: shift state).
    kDragStart,
    kDragEnd,
    // A drag is over the window: a = the kDrag... types it carries; the result is 1 when
    // the window takes it.
    kDragOver,
    // A drop on the window: a = the kDrag... types; the text holds the colour's bytes
    // (b of them, one char each) followed by the plain text.
    kDrop,
};
Event* eventSlot();
// Sleeps until input comes (the browser runs meanwhile); the program must not hold
// anything the input may change. Takes the next queued input into the slot: false when
// there is none.
void waitForInput();
bool nextEvent();

}  // namespace web::page
