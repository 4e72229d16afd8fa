// MenuBarView: the form's menu bar as a QMenuBar of QMenus and QActions. Captions keep
// their "&" access keys, "-" is a separator, check marks, visibility and enabled state
// follow the items, and a menu-item array's actions follow the array as it grows and
// shrinks (an array can hold thousands of items; growing it one item at a time must
// not rebuild the menu each time).
#pragma once

#include <memory>
#include <vector>

#include "forms/controls.h"

class QMenu;
class QMenuBar;

namespace view {

class MenuBarView {
public:
    MenuBarView(forms::Form& form, QMenuBar& bar);
    ~MenuBarView();

    void detach();

    struct ItemView;
    struct ArrayView;

private:
    void fill(QMenu& menu, const std::vector<forms::MenuItem::Entry>& entries);
    void watchPopup(QMenu& menu, ItemView* v);

    std::vector<std::unique_ptr<ItemView>> items_;
    std::vector<std::unique_ptr<ArrayView>> arrays_;
};

}  // namespace view
