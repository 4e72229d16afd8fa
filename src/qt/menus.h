// MenuBarView: the form's menu bar as a QMenuBar of QMenus and QActions. Captions keep
// their "&" access keys, "-" is a separator, check marks, visibility and enabled state
// follow the items. A menu that holds menu-item arrays is an ArrayMenu, which draws
// the arrays' items from the model as they grow and shrink (an array can hold thousands
// of items).
#pragma once

#include <QPointer>
#include <memory>
#include <vector>

#include "forms/controls.h"

class QMenu;
class QMenuBar;
class QWidget;

namespace view {

class ArrayMenu;

class MenuBarView {
public:
    MenuBarView(forms::Form& form, QMenuBar& bar);
    ~MenuBarView();

    void detach();

    struct ItemView;

private:
    QMenu* makeMenu(forms::MenuItem& item, QWidget* parent);
    void fill(QMenu& menu, const std::vector<forms::MenuItem::Entry>& entries);
    void watchPopup(QMenu& menu, ItemView* v);

    std::vector<std::unique_ptr<ItemView>> items_;
    std::vector<QPointer<ArrayMenu>> arrayMenus_;
};

}  // namespace view
