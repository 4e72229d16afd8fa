// MenuBarView: the form's menu bar as a QMenuBar of QMenus and QActions. Captions keep
// their "&" access keys, "-" is a separator, check marks, visibility and enabled state
// follow the items, and a menu-item array's actions are brought in step with the array
// when its menu opens (an array can hold thousands of items; growing it one item at a
// time must not rebuild the menu each time).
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
    // Brings every menu-item array's actions in step now (a menu that opens does it).
    void syncArrays();

    struct ItemView;
    struct ArrayView;

private:
    void fill(QMenu& menu, const std::vector<forms::MenuItem::Entry>& entries);

    std::vector<std::unique_ptr<ItemView>> items_;
    std::vector<std::unique_ptr<ArrayView>> arrays_;
};

}  // namespace view
