#include "qt/menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <algorithm>

#include "qt/arraymenu.h"
#include "qt/convert.h"

namespace view {

// One menu item's action (for an item with sub-items, its menu's action).
struct MenuBarView::ItemView final : forms::View {
    ItemView(forms::MenuItem& i, QAction& a) : item(&i), action(&a) {
        i.attachView(this);
        applyAll();
    }
    // For a new action not yet in a menu: only what differs from a new action's
    // defaults is set (each change of an action in a menu tells the menu).
    ItemView(forms::MenuItem& i, QAction& a, bool fresh) : item(&i), action(&a) {
        i.attachView(this);
        if (!fresh) {
            applyAll();
            return;
        }
        if (i.isSeparator()) a.setSeparator(true);
        a.setText(qstr(i.caption()));
        if (i.checked()) changed(forms::Prop::Checked);
        if (!i.visible()) a.setVisible(false);
        if (!i.enabled()) a.setEnabled(false);
        if (!i.toolTip().empty()) a.setToolTip(qstr(i.toolTip()));
    }
    ~ItemView() override { detach(); }

    void detach() {
        if (item && item->view() == this) item->attachView(nullptr);
        item = nullptr;
    }

    void changed(forms::Prop what) override {
        if (!item || !action) return;
        const QSignalBlocker block(action);
        switch (what) {
            case forms::Prop::Caption:
                action->setSeparator(item->isSeparator());
                action->setText(qstr(item->caption()));
                break;
            case forms::Prop::Checked:
                action->setCheckable(item->checked());
                action->setChecked(item->checked());
                break;
            case forms::Prop::Visible:
                action->setVisible(item->visible());
                break;
            case forms::Prop::Enabled:
                action->setEnabled(item->enabled());
                break;
            case forms::Prop::ToolTip:
                action->setToolTip(qstr(item->toolTip()));
                break;
            default:
                break;
        }
    }

    void applyAll() {
        for (auto p : {forms::Prop::Caption, forms::Prop::Checked, forms::Prop::Visible, forms::Prop::Enabled,
                       forms::Prop::ToolTip})
            changed(p);
    }

    forms::MenuItem* item;
    QPointer<QAction> action;
};

// The model hears that an item's menu is about to open, before it is shown, and its
// items show their tooltips (a disabled item says why).
void MenuBarView::watchPopup(QMenu& menu, ItemView* v) {
    menu.setToolTipsVisible(true);
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [v] {
        if (v->item) v->item->userOpen();
    });
}

MenuBarView::MenuBarView(forms::Form& form, QMenuBar& bar) {
    for (forms::MenuItem* top : form.menuBar) {
        QMenu* menu = makeMenu(*top, &bar);
        bar.addMenu(menu);
    }
}

MenuBarView::~MenuBarView() { detach(); }

void MenuBarView::detach() {
    for (auto& m : arrayMenus_)
        if (m) m->detach();
    for (auto& i : items_) i->detach();
}

// An item's sub-menu. One that holds item arrays draws its items from the model (they
// may be thousands); any other holds one action per item.
QMenu* MenuBarView::makeMenu(forms::MenuItem& item, QWidget* parent) {
    const bool arrays = std::any_of(item.entries.begin(), item.entries.end(),
                                    [](const auto& e) { return e.array != nullptr; });
    QMenu* menu = nullptr;
    if (arrays) {
        auto* a = new ArrayMenu(qstr(item.caption()), item.entries, parent);
        arrayMenus_.emplace_back(a);
        menu = a;
    } else {
        menu = new QMenu(qstr(item.caption()), parent);
    }
    items_.push_back(std::make_unique<ItemView>(item, *menu->menuAction()));
    watchPopup(*menu, items_.back().get());
    if (!arrays) fill(*menu, item.entries);
    return menu;
}

void MenuBarView::fill(QMenu& menu, const std::vector<forms::MenuItem::Entry>& entries) {
    for (const auto& e : entries) {
        if (!e.item->entries.empty()) {
            menu.addMenu(makeMenu(*e.item, &menu));
        } else {
            QAction* a = menu.addAction(QString());
            items_.push_back(std::make_unique<ItemView>(*e.item, *a));
            ItemView* v = items_.back().get();
            QObject::connect(a, &QAction::triggered, &menu, [v] {
                if (!v->item) return;
                v->item->userClick();
                // Qt toggles a checkable action itself; the model's mark is the one shown.
                v->changed(forms::Prop::Checked);
            });
        }
    }
}

}  // namespace view
