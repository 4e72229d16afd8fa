// The menu bar and its popups: top-level items watch the model; popups are filled from
// the model each time one opens, and a popup longer than the screen shows its rows a
// screenful at a time (see FormWin::Popups in menus.h).
#include "win32/menus.h"

#include <oleacc.h>
#include <windowsx.h>

#include <algorithm>
#include <string_view>

namespace win32 {

namespace {

constexpr UINT kFirstMenuId = 1000;
// Each popup numbers its shown rows from a block of ids of its own: a screenful of rows
// is far fewer than a block, and every block ends below 65,536.
constexpr UINT kIdsPerPopup = 1024;
constexpr UINT kBlocks = 60;
constexpr UINT_PTR kScrollTimer = 0x564D;
constexpr UINT kScrollMs = 50;
constexpr int kWheelRows = 3;

// The popups whose menu loop runs: one at a time on the one user-interface thread.
FormWin::Popups* g_loop = nullptr;

// The system's popup windows whose painting we took over, with their own procedures.
struct Taken {
    HWND window;
    WNDPROC system;
};
std::vector<Taken> g_taken;

char16_t lower(char16_t c) {
    return static_cast<char16_t>(
        reinterpret_cast<ULONG_PTR>(CharLowerW(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(c)))));
}

// The access key of a caption ("&x"; "&&" is a plain "&"), lower-cased; 0 for none.
char16_t accessKey(std::u16string_view caption) {
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&') continue;
        if (caption[i + 1] == u'&') {
            ++i;
            continue;
        }
        return lower(caption[i + 1]);
    }
    return 0;
}

}  // namespace

struct FormWin::Popups::Popup {
    HMENU menu = nullptr;
    forms::MenuItem* owner = nullptr;  // whose entries fill it
    Popup* parent = nullptr;
    UINT firstId = 0;
    std::vector<Row> rows;  // the visible items, in menu order
    bool windowed = false;  // shows `slots` rows from row `first` on
    int slots = 0;
    int first = 0;
    int width = 0;
    HWND window = nullptr;  // the system's window that shows it, once found
    int looks = 0;          // times that window was looked for since the popup was filled
    // What assistive technology reads as each shown row's name: an owner-drawn row has no
    // text of its own, so its item data points at its slot here, renamed as the rows move.
    struct Name {
        MSAAMENUINFO msaa;
        std::u16string text;
    };
    std::vector<Name> names;
};

FormWin::Popups::Popups(FormWin& win) : win_(win) {}

FormWin::Popups::~Popups() {
    if (hook_) UnhookWindowsHookEx(hook_);
    if (g_loop == this) g_loop = nullptr;
    if (timer_ && win_.hwnd_) KillTimer(win_.hwnd_, timer_);
    if (font_) DeleteObject(font_);
}

void FormWin::buildMenuBar() {
    if (!form_) return;
    if (!popups_) popups_ = std::make_unique<Popups>(*this);
    HMENU old = bar_;
    bar_ = CreateMenu();
    std::vector<std::pair<HMENU, forms::MenuItem*>> menus;
    for (forms::MenuItem* top : form_->menuBar) {
        if (!top->visible()) continue;
        HMENU popup = CreatePopupMenu();
        menus.push_back({popup, top});
        UINT flags = MF_POPUP | MF_STRING;
        if (!top->enabled()) flags |= MF_GRAYED;
        AppendMenuW(bar_, flags, reinterpret_cast<UINT_PTR>(popup), wstr(top->caption()));
    }
    popups_->reset(menus);
    SetMenu(hwnd_, bar_);
    if (old) DestroyMenu(old);
    DrawMenuBar(hwnd_);
}

bool FormWin::menuMessage(UINT m, WPARAM w, LPARAM l, LRESULT& result) {
    return popups_ && popups_->message(m, w, l, result);
}

void FormWin::Popups::reset(const std::vector<std::pair<HMENU, forms::MenuItem*>>& menus) {
    popups_.clear();
    current_ = nullptr;
    currentSlot_ = -1;
    for (const auto& [menu, item] : menus) {
        auto p = std::make_unique<Popup>();
        p->menu = menu;
        p->owner = item;
        p->firstId = kFirstMenuId + static_cast<UINT>(popups_.size()) * kIdsPerPopup;
        popups_.push_back(std::move(p));
    }
}

FormWin::Popups::Popup* FormWin::Popups::find(HMENU menu) const {
    for (const auto& p : popups_)
        if (p->menu == menu) return p.get();
    return nullptr;
}

FormWin::Popups::Popup* FormWin::Popups::findId(unsigned id) const {
    for (const auto& p : popups_)
        if (id >= p->firstId && id < p->firstId + kIdsPerPopup) return p.get();
    return nullptr;
}

const FormWin::Popups::Row* FormWin::Popups::rowOfId(HMENU menu, unsigned id) const {
    Popup* p = find(menu);
    if (!p || id < p->firstId || id >= p->firstId + kIdsPerPopup) return nullptr;
    const size_t row = static_cast<size_t>(id - p->firstId) + static_cast<size_t>(p->windowed ? p->first : 0);
    return row < p->rows.size() ? &p->rows[row] : nullptr;
}

int FormWin::Popups::firstShown(HMENU menu) const {
    Popup* p = find(menu);
    return p && p->windowed ? p->first : 0;
}

void FormWin::Popups::drop(Popup& p) {
    for (bool again = true; again;) {
        again = false;
        for (auto it = popups_.begin(); it != popups_.end(); ++it)
            if ((*it)->parent == &p) {
                drop(**it);
                if (current_ == it->get()) current_ = nullptr;
                popups_.erase(it);
                again = true;
                break;
            }
    }
}

int FormWin::Popups::rowsThatFit() {
    if (!font_) {
        NONCLIENTMETRICSW ncm{};
        ncm.cbSize = sizeof ncm;
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
        font_ = CreateFontIndirectW(&ncm.lfMenuFont);
        HDC dc = GetDC(nullptr);
        HGDIOBJ old = SelectObject(dc, font_);
        TEXTMETRICW tm;
        GetTextMetricsW(dc, &tm);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
        rowHeight_ = std::max<int>(tm.tmHeight + tm.tmExternalLeading + 4, GetSystemMetrics(SM_CYMENU) - 1);
        widths_.assign(0x10000, -1);
        ascii_.fill(-1);
    }
    // The rows that fit on the screen the window is on.
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    GetMonitorInfoW(MonitorFromWindow(win_.hwnd_, MONITOR_DEFAULTTONEAREST), &mi);
    return std::max<int>(3, (mi.rcWork.bottom - mi.rcWork.top - 8) / std::max(rowHeight_, 1));
}

// The width of a caption in the menu font, its access-key marks left out; each
// character is measured once. A caption of characters below 128 already measured, as
// most are, is summed from a small table of its own (a list of 32,767 favourites is
// measured whole at its opening).
int FormWin::Popups::captionWidth(std::u16string_view caption, HDC& dc) {
    const char16_t* const text = caption.data();
    const size_t n = caption.size();
    int w = 0;
    size_t i = 0;
    for (; i < n; ++i) {
        const unsigned c = text[i];
        if (c >= 128 || ascii_[c] < 0) break;
        w += ascii_[c];
    }
    if (i == n) return w;
    w = 0;
    for (i = 0; i < n; ++i) {
        char16_t c = text[i];
        if (c == u'&' && i + 1 < n) c = text[++i];
        int& cw = widths_[c];
        if (cw < 0) {
            if (!dc) {
                dc = GetDC(nullptr);
                SelectObject(dc, font_);
            }
            INT v = 0;
            GetCharWidth32W(dc, c, c, &v);
            cw = v;
            if (c < 128 && c != u'&') ascii_[c] = static_cast<int16_t>(std::min<int>(v, INT16_MAX));
        }
        w += cw;
    }
    return w;
}

void FormWin::Popups::fill(Popup& p) {
    drop(p);
    // This opening gets a window of its own.
    p.window = nullptr;
    p.looks = 0;
    while (GetMenuItemCount(p.menu) > 0) DeleteMenu(p.menu, 0, MF_BYPOSITION);
    p.names.clear();
    const int fit = rowsThatFit();
    // The rows, and the widest caption among them, in one pass over the items.
    p.rows.clear();
    bool nested = false;
    int widest = 0;
    HDC dc = nullptr;
    // The model's refresh first (its Popup), then what it holds.
    for (const auto& e : p.owner->userOpen()) {
        if (e.item) {
            if (!e.item->visible()) continue;
            p.rows.push_back({e.item, nullptr, 0});
            nested = nested || !e.item->entries.empty();
            widest = std::max(widest, captionWidth(e.item->caption(), dc));
        } else if (e.array) {
            const forms::MenuArray& array = *e.array;
            const int n = array.size();
            p.rows.reserve(p.rows.size() + static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) {
                if (!array.exists(i) || !array.visible(i)) continue;
                p.rows.push_back({nullptr, e.array, i});
                widest = std::max(widest, captionWidth(array.caption(i), dc));
            }
        }
    }
    if (dc) ReleaseDC(nullptr, dc);

    p.windowed = !nested && static_cast<int>(p.rows.size()) > fit;
    if (!p.windowed) {
        for (size_t slot = 0; slot < p.rows.size(); ++slot) {
            const Row& row = p.rows[slot];
            if (row.isSeparator()) {
                AppendMenuW(p.menu, MF_SEPARATOR, 0, nullptr);
                continue;
            }
            UINT flags = MF_STRING;
            if (row.checked()) flags |= MF_CHECKED;
            if (!row.enabled()) flags |= MF_GRAYED;
            if (row.item && !row.item->entries.empty()) {
                forms::MenuItem& item = *row.item;
                auto sub = std::make_unique<Popup>();
                sub->menu = CreatePopupMenu();
                sub->owner = &item;
                sub->parent = &p;
                // The lowest block no popup holds.
                for (UINT b = 0; b < kBlocks; ++b) {
                    const UINT id = kFirstMenuId + b * kIdsPerPopup;
                    if (!findId(id)) {
                        sub->firstId = id;
                        break;
                    }
                }
                Popup& child = *sub;
                popups_.push_back(std::move(sub));
                AppendMenuW(p.menu, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(child.menu),
                            wstr(item.caption()));
                // A short sub-menu is filled now, so that what it holds can be read before
                // it opens; every sub-menu is filled (again) when it opens.
                size_t most = 0;
                for (const auto& e : item.entries) most += e.array ? static_cast<size_t>(e.array->size()) : 1;
                if (most <= static_cast<size_t>(fit)) fill(child);
                continue;
            }
            const std::u16string caption(row.caption());
            AppendMenuW(p.menu, flags, p.firstId + static_cast<UINT>(slot), wstr(caption));
        }
        return;
    }

    // A screenful of owner-drawn rows, as wide as the widest caption of all the rows.
    p.slots = fit;
    p.first = 0;
    check_ = GetSystemMetrics(SM_CXMENUCHECK);
    p.width = check_ + 4 + widest + check_ + 8;
    p.names.assign(static_cast<size_t>(p.slots), Popup::Name{});
    nameRows(p);
    for (int slot = 0; slot < p.slots; ++slot)
        AppendMenuW(p.menu, MF_OWNERDRAW, p.firstId + static_cast<UINT>(slot),
                    reinterpret_cast<LPCWSTR>(&p.names[static_cast<size_t>(slot)]));
}

void FormWin::Popups::nameRows(Popup& p) {
    for (size_t slot = 0; slot < p.names.size(); ++slot) {
        Popup::Name& n = p.names[slot];
        const size_t row = static_cast<size_t>(p.first) + slot;
        if (row < p.rows.size() && !p.rows[row].isSeparator())
            n.text.assign(p.rows[row].caption());
        else
            n.text.clear();
        n.msaa.dwMSAASignature = MSAA_MENU_SIG;
        n.msaa.cchWText = static_cast<DWORD>(n.text.size());
        n.msaa.pszWText = reinterpret_cast<LPWSTR>(n.text.data());
    }
}

void FormWin::Popups::choose(unsigned id) {
    Popup* p = findId(id);
    if (!p) return;
    const size_t row = static_cast<size_t>(id - p->firstId) + static_cast<size_t>(p->windowed ? p->first : 0);
    if (row >= p->rows.size()) return;
    // The handler may build the bar again, and this popup with it.
    const Row r = p->rows[row];
    if (r.array)
        r.array->userClick(r.index);
    else
        r.item->userClick();
}

bool FormWin::Popups::measure(MEASUREITEMSTRUCT& mi) {
    if (mi.CtlType != ODT_MENU) return false;
    Popup* p = findId(mi.itemID);
    if (!p || !p->windowed) return false;
    mi.itemWidth = static_cast<UINT>(p->width);
    mi.itemHeight = static_cast<UINT>(rowHeight_);
    // The rows are measured once the system has made the popup's window.
    if (!p->window && p->looks == 0) takeWindow(*p);
    return true;
}

bool FormWin::Popups::draw(const DRAWITEMSTRUCT& di) {
    if (di.CtlType != ODT_MENU) return false;
    Popup* p = findId(di.itemID);
    if (!p || !p->windowed) return false;
    // A system that made the window after measuring: the paints after this one are ours.
    if (!p->window && p->looks == 1) takeWindow(*p);
    const int slot = static_cast<int>(di.itemID - p->firstId);
    HGDIOBJ old = SelectObject(di.hDC, font_);
    const int oldMode = SetBkMode(di.hDC, TRANSPARENT);
    const COLORREF oldInk = GetTextColor(di.hDC);
    drawRow(di.hDC, di.rcItem, *p, slot, (di.itemState & ODS_SELECTED) != 0,
            (di.itemState & ODS_NOACCEL) != 0);
    SetTextColor(di.hDC, oldInk);
    SetBkMode(di.hDC, oldMode);
    SelectObject(di.hDC, old);
    return true;
}

void FormWin::Popups::drawRow(HDC dc, const RECT& r, const Popup& p, int slot, bool selected, bool noAccel) {
    FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
    const size_t index = static_cast<size_t>(p.first + slot);
    if (index >= p.rows.size()) return;
    const Row& item = p.rows[index];
    if (item.isSeparator()) {
        RECT line{r.left + 2, (r.top + r.bottom) / 2 - 1, r.right - 2, (r.top + r.bottom) / 2 + 1};
        DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
        return;
    }
    const COLORREF ink = GetSysColor(!item.enabled() ? COLOR_GRAYTEXT
                                     : selected      ? COLOR_HIGHLIGHTTEXT
                                                     : COLOR_MENUTEXT);
    const int check = check_;
    if (item.checked()) {
        RECT box{r.left + 2, r.top + (r.bottom - r.top - check) / 2, r.left + 2 + check,
                 r.top + (r.bottom - r.top - check) / 2 + check};
        HDC mask = CreateCompatibleDC(dc);
        HBITMAP bits = CreateBitmap(check, check, 1, 1, nullptr);
        HGDIOBJ was = SelectObject(mask, bits);
        RECT inner{0, 0, check, check};
        DrawFrameControl(mask, &inner, DFC_MENU, DFCS_MENUCHECK);
        SetTextColor(dc, ink);
        const COLORREF oldBack = SetBkColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
        BitBlt(dc, box.left, box.top, check, check, mask, 0, 0, SRCCOPY);
        SetBkColor(dc, oldBack);
        SelectObject(mask, was);
        DeleteObject(bits);
        DeleteDC(mask);
    }
    SetTextColor(dc, ink);
    RECT text{r.left + check + 4, r.top, r.right - check, r.bottom};
    const std::u16string_view caption = item.caption();
    DrawTextW(dc, reinterpret_cast<const wchar_t*>(caption.data()), static_cast<int>(caption.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_LEFT | (noAccel ? DT_HIDEPREFIX : 0u));
    // More rows above the first shown or below the last: a small arrow at the right.
    const bool up = slot == 0 && p.first > 0;
    const bool down = slot == p.slots - 1 && p.first + p.slots < static_cast<int>(p.rows.size());
    if (up || down) {
        const int cx = r.right - check / 2 - 4, cy = (r.top + r.bottom) / 2, s = 3;
        POINT tri[3];
        if (up) {
            tri[0] = {cx - s, cy + s / 2 + 1};
            tri[1] = {cx + s, cy + s / 2 + 1};
            tri[2] = {cx, cy - s};
        } else {
            tri[0] = {cx - s, cy - s / 2 - 1};
            tri[1] = {cx + s, cy - s / 2 - 1};
            tri[2] = {cx, cy + s};
        }
        // The DC's own brush and pen in the ink's colour: no objects to make and delete.
        HGDIOBJ ob = SelectObject(dc, GetStockObject(DC_BRUSH)),
                op = SelectObject(dc, GetStockObject(DC_PEN));
        const COLORREF oldBrush = SetDCBrushColor(dc, ink), oldPen = SetDCPenColor(dc, ink);
        Polygon(dc, tri, 3);
        SetDCBrushColor(dc, oldBrush);
        SetDCPenColor(dc, oldPen);
        SelectObject(dc, ob);
        SelectObject(dc, op);
    }
}

HWND PopupWindowOf(HMENU menu) {
    struct Search {
        HMENU menu;
        HWND found;
    } search{menu, nullptr};
    // The system's popup windows are top-level windows of this thread, of class #32768.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND h, LPARAM l) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(l);
            wchar_t name[8];
            if (GetClassNameW(h, name, 8) != 6 || std::wstring_view(name) != L"#32768") return TRUE;
            if (reinterpret_cast<HMENU>(SendMessageW(h, MN_GETHMENU, 0, 0)) != s.menu) return TRUE;
            s.found = h;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void FormWin::Popups::takeWindow(Popup& p) {
    ++p.looks;
    HWND found = PopupWindowOf(p.menu);
    if (!found) return;
    p.window = found;
    for (const Taken& t : g_taken)
        if (t.window == found) return;
    auto* system = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(found, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&windowProc)));
    if (system) g_taken.push_back({found, system});
}

LRESULT CALLBACK FormWin::Popups::windowProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto it = std::find_if(g_taken.begin(), g_taken.end(), [h](const Taken& t) { return t.window == h; });
    if (it == g_taken.end()) return DefWindowProcW(h, m, w, l);
    const WNDPROC system = it->system;
    if (m == WM_PAINT && g_loop) {
        for (const auto& p : g_loop->popups_)
            if (p->window == h && p->windowed) {
                g_loop->paint(*p, h);
                return 0;
            }
    } else if (m == WM_NCDESTROY) {
        g_taken.erase(it);
        SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(system));
        if (g_loop)
            for (const auto& p : g_loop->popups_)
                if (p->window == h) p->window = nullptr;
    }
    return CallWindowProcW(system, h, m, w, l);
}

// All the shown rows at once, in one paint with the font selected once. They are drawn
// straight into the paint's DC: each pixel is drawn once (a row's background, then its
// text), and the system keeps the window's pixels off screen until the paint ends, so
// a bitmap in between would only add a copy of the whole popup.
void FormWin::Popups::paint(Popup& p, HWND h) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT client;
    GetClientRect(h, &client);
    // The rows, where the system placed them.
    std::vector<RECT> rows(static_cast<size_t>(p.slots));
    RECT all{client.right, client.bottom, client.left, client.top};
    for (int slot = 0; slot < p.slots; ++slot) {
        RECT& r = rows[static_cast<size_t>(slot)];
        if (!GetMenuItemRect(nullptr, p.menu, static_cast<UINT>(slot), &r)) {
            SetRectEmpty(&r);
            continue;
        }
        MapWindowPoints(nullptr, h, reinterpret_cast<POINT*>(&r), 2);
        UnionRect(&all, &all, &r);
    }
    // The margins around them, and the menu's edge where the window has no frame of its
    // own and so draws it in its client area, as the system's own popups then do.
    HBRUSH back = GetSysColorBrush(COLOR_MENU);
    if (IsRectEmpty(&all)) all = RECT{client.left, client.top, client.left, client.top};
    const RECT margins[] = {{client.left, client.top, client.right, all.top},
                            {client.left, all.bottom, client.right, client.bottom},
                            {client.left, all.top, all.left, all.bottom},
                            {all.right, all.top, client.right, all.bottom}};
    for (const RECT& m : margins)
        if (!IsRectEmpty(&m)) FillRect(dc, &m, back);
    RECT outer;
    GetWindowRect(h, &outer);
    if (outer.right - outer.left == client.right && outer.bottom - outer.top == client.bottom) {
        BOOL flat = FALSE;
        SystemParametersInfoW(SPI_GETFLATMENU, 0, &flat, 0);
        if (flat)
            FrameRect(dc, &client, GetSysColorBrush(COLOR_BTNSHADOW));
        else
            DrawEdge(dc, &client, EDGE_RAISED, BF_RECT);
    }
    const bool noAccel = (SendMessageW(h, WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL) != 0;
    HGDIOBJ oldFont = SelectObject(dc, font_);
    SetBkMode(dc, TRANSPARENT);
    for (int slot = 0; slot < p.slots; ++slot) {
        const RECT& r = rows[static_cast<size_t>(slot)];
        if (IsRectEmpty(&r)) continue;
        const bool selected = (GetMenuState(p.menu, static_cast<UINT>(slot), MF_BYPOSITION) & MF_HILITE) != 0;
        drawRow(dc, r, p, slot, selected, noAccel);
    }
    SelectObject(dc, oldFont);
    EndPaint(h, &ps);
}

LRESULT FormWin::Popups::menuChar(HMENU menu, char16_t c) {
    Popup* p = find(menu);
    if (!p || !p->windowed || p->rows.empty()) return MAKELRESULT(0, MNC_IGNORE);
    const char16_t key = lower(c);
    const int n = static_cast<int>(p->rows.size());
    const int from = current_ == p && currentSlot_ >= 0 ? p->first + currentSlot_ + 1 : 0;
    int found = -1, matches = 0;
    for (int k = 0; k < n && matches < 2; ++k) {
        const int row = (from + k) % n;
        if (accessKey(p->rows[static_cast<size_t>(row)].caption()) != key) continue;
        if (found < 0) found = row;
        ++matches;
    }
    if (found < 0) return MAKELRESULT(0, MNC_IGNORE);
    if (found < p->first || found >= p->first + p->slots) scrollTo(*p, found - p->slots / 2);
    const auto slot = static_cast<WORD>(found - p->first);
    // One row with that key is chosen at once; of several, the next is selected.
    return MAKELRESULT(slot, matches == 1 ? MNC_EXECUTE : MNC_SELECT);
}

void FormWin::Popups::selected(HMENU menu, UINT idOrPos, UINT flags) {
    if (flags == 0xFFFF && !menu) {
        current_ = nullptr;
        currentSlot_ = -1;
        return;
    }
    current_ = find(menu);
    currentSlot_ = -1;
    if (current_ && current_->windowed && !(flags & MF_POPUP) && idOrPos >= current_->firstId &&
        idOrPos < current_->firstId + static_cast<UINT>(current_->slots))
        currentSlot_ = static_cast<int>(idOrPos - current_->firstId);
}

void FormWin::Popups::scrollTo(Popup& p, int first) {
    first = std::clamp(first, 0, std::max(0, static_cast<int>(p.rows.size()) - p.slots));
    if (first == p.first) return;
    p.first = first;
    nameRows(p);
    if (p.window) {
        RedrawWindow(p.window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        return;
    }
    // The popup's window, found by the menu it shows.
    for (HWND h = FindWindowExW(nullptr, nullptr, L"#32768", nullptr); h;
         h = FindWindowExW(nullptr, h, L"#32768", nullptr)) {
        if (reinterpret_cast<HMENU>(SendMessageW(h, MN_GETHMENU, 0, 0)) != p.menu) continue;
        RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        break;
    }
}

bool FormWin::Popups::filter(MSG& msg) {
    Popup* p = current_;
    if (!p || !p->windowed) return false;
    const int n = static_cast<int>(p->rows.size()), k = p->slots, s = currentSlot_;
    if (msg.message == WM_MOUSEWHEEL) {
        const int notches = GET_WHEEL_DELTA_WPARAM(msg.wParam) / WHEEL_DELTA;
        scrollTo(*p, p->first - notches * kWheelRows);
        return true;
    }
    if (msg.message != WM_KEYDOWN) return false;
    switch (msg.wParam) {
        case VK_DOWN:
            if (s != k - 1) return false;
            if (p->first + k < n) {
                scrollTo(*p, p->first + 1);
                return true;
            }
            scrollTo(*p, 0);  // the menu goes round to its first row
            return false;
        case VK_UP:
            if (s != 0) return false;
            if (p->first > 0) {
                scrollTo(*p, p->first - 1);
                return true;
            }
            scrollTo(*p, n - k);  // the menu goes round to its last row
            return false;
        case VK_HOME:
            scrollTo(*p, 0);
            return false;
        case VK_END:
            scrollTo(*p, n - k);
            return false;
        case VK_NEXT:
            scrollTo(*p, p->first + k - 1);
            return true;
        case VK_PRIOR:
            scrollTo(*p, p->first - (k - 1));
            return true;
        default:
            return false;
    }
}

// While the pointer rests on the first or the last shown row, the rows move on.
void FormWin::Popups::tick() {
    Popup* p = current_;
    if (!p || !p->windowed) return;
    POINT pt;
    GetCursorPos(&pt);
    RECT top, bottom;
    if (!GetMenuItemRect(nullptr, p->menu, 0, &top) ||
        !GetMenuItemRect(nullptr, p->menu, static_cast<UINT>(p->slots - 1), &bottom))
        return;
    if (PtInRect(&top, pt) && p->first > 0)
        scrollTo(*p, p->first - 1);
    else if (PtInRect(&bottom, pt) && p->first + p->slots < static_cast<int>(p->rows.size()))
        scrollTo(*p, p->first + 1);
}

LRESULT CALLBACK FormWin::Popups::hookProc(int code, WPARAM w, LPARAM l) {
    if (code == MSGF_MENU && g_loop && g_loop->filter(*reinterpret_cast<MSG*>(l))) return 1;
    return CallNextHookEx(nullptr, code, w, l);
}

bool FormWin::Popups::message(UINT m, WPARAM w, LPARAM l, LRESULT& result) {
    result = 0;
    switch (m) {
        case WM_INITMENUPOPUP:
            if (Popup* p = find(reinterpret_cast<HMENU>(w))) {
                fill(*p);
                return true;
            }
            return false;
        case WM_COMMAND:
            if (l != 0 || HIWORD(w) != 0 || !findId(LOWORD(w))) return false;
            choose(LOWORD(w));
            return true;
        case WM_MEASUREITEM:
            if (w != 0 || !measure(*reinterpret_cast<MEASUREITEMSTRUCT*>(l))) return false;
            result = TRUE;
            return true;
        case WM_DRAWITEM:
            if (w != 0 || !draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(l))) return false;
            result = TRUE;
            return true;
        case WM_MENUSELECT:
            selected(reinterpret_cast<HMENU>(l), LOWORD(w), HIWORD(w));
            return false;
        case WM_MENUCHAR:
            if (Popup* p = find(reinterpret_cast<HMENU>(l)); p && p->windowed) {
                result = menuChar(p->menu, static_cast<char16_t>(LOWORD(w)));
                return true;
            }
            return false;
        case WM_ENTERMENULOOP:
            if (!hook_) hook_ = SetWindowsHookExW(WH_MSGFILTER, &hookProc, nullptr, GetCurrentThreadId());
            g_loop = this;
            if (!timer_) timer_ = SetTimer(win_.hwnd_, kScrollTimer, kScrollMs, nullptr);
            return false;
        case WM_EXITMENULOOP:
            if (hook_) UnhookWindowsHookEx(hook_);
            hook_ = nullptr;
            if (g_loop == this) g_loop = nullptr;
            if (timer_) KillTimer(win_.hwnd_, timer_);
            timer_ = 0;
            for (const auto& p : popups_) p->window = nullptr;
            current_ = nullptr;
            currentSlot_ = -1;
            return false;
        case WM_TIMER:
            if (w != kScrollTimer) return false;
            tick();
            return true;
        default:
            return false;
    }
}

}  // namespace win32
