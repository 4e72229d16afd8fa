// The menu bar of a FormWin: each top-level item is watched, so a change of its caption,
// state or visibility builds the bar again; each popup is filled from the model when it
// opens. Internal to the Win32 view.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "win32/formwin.h"

namespace win32 {

// The system's window of an open popup menu of this thread, or null while it is closed.
HWND PopupWindowOf(HMENU menu);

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

// The popups of one window's menu bar. A popup is filled when it opens, its sub-menus
// only when they open in turn. A popup with more rows than fit on the screen (a list of
// thousands of favourites) holds one screenful of owner-drawn rows that show a window
// onto the model's rows: the keys, the wheel and the pointer resting on the first or
// last row move that window, so every row can be reached and chosen with the keys of a
// native menu (Up, Down, Home, End, Enter, access keys) and the mouse, and opening it
// costs the same at 30 rows as at 32,767. Menu ids are per shown row, never per model
// item, so they stay far inside WM_COMMAND's 16 bits. Such a popup's window paints all its
// rows in one pass (one WM_PAINT of our own, not one WM_DRAWITEM per row, each of which is
// a call back from the system's menu code); WM_DRAWITEM then only redraws the row whose
// selection changed. Each shown row's item data names it to assistive technology by the
// row it shows now (MSAAMENUINFO), as a native row's text does.
class FormWin::Popups {
public:
    explicit Popups(FormWin& win);
    ~Popups();

    // The bar was built again: `menus` are its top-level popups, in order.
    void reset(const std::vector<std::pair<HMENU, forms::MenuItem*>>& menus);
    bool message(UINT m, WPARAM w, LPARAM l, LRESULT& result);

    // A row of a popup: a plain item, or item `index` of an array (read through the
    // array, whose items have no objects of their own).
    struct Row {
        forms::MenuItem* item = nullptr;
        forms::MenuArray* array = nullptr;
        int index = 0;
        std::u16string_view caption() const {
            return item ? std::u16string_view(item->caption()) : array->caption(index);
        }
        bool checked() const { return item ? item->checked() : array->checked(index); }
        bool enabled() const { return item ? item->enabled() : array->enabled(index); }
        bool isSeparator() const { return caption() == u"-"; }
    };
    struct Popup;

    // For tests: the model row behind the id of a shown row of `menu`, or nullptr, and
    // the first model row shown.
    const Row* rowOfId(HMENU menu, unsigned id) const;
    int firstShown(HMENU menu) const;

private:
    Popup* find(HMENU menu) const;
    Popup* findId(unsigned id) const;
    void fill(Popup& p);
    int rowsThatFit();
    int captionWidth(std::u16string_view caption, HDC& dc);
    void drop(Popup& p);  // forgets p's sub-menus (their menus are destroyed with p's items)
    void choose(unsigned id);
    bool measure(MEASUREITEMSTRUCT& mi);
    bool draw(const DRAWITEMSTRUCT& di);
    // Shown row `slot` of windowed popup p in `r` of dc, whose font is the menu font.
    void drawRow(HDC dc, const RECT& r, const Popup& p, int slot, bool selected, bool noAccel);
    // The window that shows p, once the system has made it: painted by paint() from then on.
    void takeWindow(Popup& p);
    // Each shown row's name for assistive technology, from the rows shown now.
    void nameRows(Popup& p);
    void paint(Popup& p, HWND h);
    static LRESULT CALLBACK windowProc(HWND h, UINT m, WPARAM w, LPARAM l);
    LRESULT menuChar(HMENU menu, char16_t c);
    void selected(HMENU menu, UINT idOrPos, UINT flags);
    // Keys and the wheel inside the menu loop; true when the message was used.
    bool filter(MSG& msg);
    void scrollTo(Popup& p, int first);
    void tick();
    static LRESULT CALLBACK hookProc(int code, WPARAM w, LPARAM l);

    FormWin& win_;
    std::vector<std::unique_ptr<Popup>> popups_;
    unsigned nextBlock_ = 0;
    Popup* current_ = nullptr;  // the popup that holds the selection
    int currentSlot_ = -1;
    HHOOK hook_ = nullptr;
    UINT_PTR timer_ = 0;
    HFONT font_ = nullptr;
    int rowHeight_ = 0;
    std::vector<int> widths_;           // of each UTF-16 unit in the menu font, as measured
    std::array<int16_t, 128> ascii_{};  // the same below 128, -1 for "&" and unmeasured
    int check_ = 0;                     // the width of a check mark
};

}  // namespace win32
