// The menu bar and its popups: top-level items watch the model; popups are built from
// the model each time one opens.
#include "win32/menus.h"

namespace win32 {

namespace {

constexpr UINT kFirstMenuId = 1000;

}  // namespace

void FormWin::buildMenuBar() {
    if (!form_) return;
    HMENU old = bar_;
    bar_ = CreateMenu();
    popups_.clear();
    commands_.clear();
    for (forms::MenuItem* top : form_->menuBar) {
        if (!top->visible()) continue;
        HMENU popup = CreatePopupMenu();
        popups_.push_back({popup, top});
        UINT flags = MF_POPUP | MF_STRING;
        if (!top->enabled()) flags |= MF_GRAYED;
        AppendMenuW(bar_, flags, reinterpret_cast<UINT_PTR>(popup), wstr(top->caption()));
    }
    SetMenu(hwnd_, bar_);
    if (old) DestroyMenu(old);
    DrawMenuBar(hwnd_);
}

void FormWin::fillMenu(HMENU menu, const std::vector<forms::MenuItem::Entry>& entries) {
    const auto add = [&](forms::MenuItem& item, forms::MenuArray* array, int index) {
        if (!item.visible()) return;
        if (item.isSeparator()) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            return;
        }
        UINT flags = MF_STRING;
        if (item.checked()) flags |= MF_CHECKED;
        if (!item.enabled()) flags |= MF_GRAYED;
        if (!item.entries.empty()) {
            HMENU sub = CreatePopupMenu();
            fillMenu(sub, item.userOpen());
            AppendMenuW(menu, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), wstr(item.caption()));
            return;
        }
        commands_.push_back({array ? nullptr : &item, array, index});
        const UINT id = kFirstMenuId + static_cast<UINT>(commands_.size() - 1);
        // Menus taller than the screen break into columns.
        AppendMenuW(menu, flags, id, wstr(item.caption()));
    };
    for (const auto& e : entries) {
        if (e.item) {
            add(*e.item, nullptr, 0);
        } else if (e.array) {
            for (int i = 0; i < e.array->size(); ++i)
                if (e.array->exists(i)) add((*e.array)[i], e.array, i);
        }
    }
}

void FormWin::menuCommand(unsigned id) {
    if (id < kFirstMenuId || id - kFirstMenuId >= commands_.size()) return;
    const Command c = commands_[id - kFirstMenuId];
    if (c.array)
        c.array->userClick(c.index);
    else if (c.item)
        c.item->userClick();
}

}  // namespace win32
