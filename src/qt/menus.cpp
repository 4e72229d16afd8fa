#include "qt/menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <algorithm>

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

// A menu-item array's actions, in index order, before an invisible end marker in
// their menu. Item views are matched to the array's items by the view each item
// carries, so an item destroyed and made again at the same index is seen as new. The
// usual changes (an item made at the end, the last one destroyed) touch one action;
// any other change brings the whole array in step.
//
// Items made at the end while the menu is closed get their actions only when the menu
// is about to show, all in one batch: a Qt widget scans its whole action list on each
// insertion, so making thousands of them one by one (a start-up with a large settings
// file) would cost time quadratic in their number for a menu nobody may open.
struct MenuBarView::ArrayView final : forms::View {
    ArrayView(forms::MenuArray& a, QMenu& m) : array(&a), menu(&m) {
        end = menu->addAction(QString());
        end->setVisible(false);
        a.attachView(this);
        // One connection for all the array's actions; each carries its index.
        QObject::connect(menu, &QMenu::triggered, menu, [this](QAction* act) {
            if (!array || act->property(kOwner).value<quintptr>() != reinterpret_cast<quintptr>(this)) return;
            array->userClick(act->data().toInt());
        });
        QObject::connect(menu, &QMenu::aboutToShow, menu, [this] {
            if (array && deferred) sync();
        });
        sync();
        seen = static_cast<size_t>(a.size());
    }
    ~ArrayView() override { detach(); }

    void detach() {
        if (!array) return;
        for (size_t i = 0; i < held.size(); ++i)
            if (live(i)) held[i]->detach();
        if (array->view() == this) array->attachView(nullptr);
        array = nullptr;
    }

    void changed(forms::Prop what) override {
        if (what != forms::Prop::Items || !array || !menu) return;
        const size_t n = static_cast<size_t>(array->size());
        const size_t before = seen;
        seen = n;
        // Each change makes or destroys one item. When the array grew, the new item is
        // its last; when it shrank, the destroyed one was its last. Either way, past
        // `held` no action exists to follow it.
        const bool endPastHeld = n != before && n >= held.size() && (held.empty() || live(held.size() - 1));
        if (endPastHeld && n < before) {
            // an item without an action destroyed: nothing to show
        } else if (endPastHeld && n > held.size() && !menu->isVisible()) {
            deferred = true;  // grown at the end while closed: made when shown
        } else if (n == held.size() + 1 && array->exists(static_cast<int>(n - 1)) &&
                   (n == 1 || live(n - 2))) {
            held.push_back(make(n - 1, end));
        } else if (n < held.size() && n > 0 && live(n - 1)) {
            while (held.size() > n) {
                drop(held.back());
                held.pop_back();
            }
        } else {
            sync();
        }
    }

    bool live(size_t k) const {
        const int i = static_cast<int>(k);
        return k < held.size() && held[k] && array->exists(i) && (*array)[i].view() == held[k].get();
    }

    std::unique_ptr<ItemView> make(size_t k, QAction* before) {
        auto* a = new QAction(menu);
        auto v = std::make_unique<ItemView>((*array)[static_cast<int>(k)], *a, true);
        a->setData(static_cast<int>(k));
        a->setProperty(kOwner, QVariant::fromValue(reinterpret_cast<quintptr>(this)));
        menu->insertAction(before, a);
        return v;
    }

    void drop(std::unique_ptr<ItemView>& slot) {
        if (!slot) return;
        if (slot->action) {
            menu->removeAction(slot->action);
            slot->action->deleteLater();  // it may be the one being triggered
        }
        slot->item = nullptr;
        slot.reset();
    }

    void sync() {
        deferred = false;
        const size_t n = std::max(held.size(), static_cast<size_t>(array->size()));
        held.resize(n);
        // From the highest index down, so that each new action goes in front of the
        // next one already in place.
        QAction* next = end;
        for (size_t k = n; k-- > 0;) {
            if (held[k] && !live(k)) drop(held[k]);
            if (!held[k] && array->exists(static_cast<int>(k))) held[k] = make(k, next);
            if (held[k] && held[k]->action) next = held[k]->action;
        }
        while (!held.empty() && !held.back()) held.pop_back();
    }

    static constexpr const char* kOwner = "velmoraArray";
    forms::MenuArray* array;
    QPointer<QMenu> menu;
    QAction* end = nullptr;
    std::vector<std::unique_ptr<ItemView>> held;
    bool deferred = false;  // items past `held` exist with no action yet
    size_t seen = 0;        // the array's size at the last change
};

// The model hears that an item's menu is about to open, before it is shown, and its
// items show their tooltips (a disabled item says why).
void MenuBarView::watchPopup(QMenu& menu, ItemView* v) {
    menu.setToolTipsVisible(true);
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [v] {
        if (v->item) v->item->userPopup();
    });
}

MenuBarView::MenuBarView(forms::Form& form, QMenuBar& bar) {
    for (forms::MenuItem* top : form.menuBar) {
        QMenu* menu = bar.addMenu(qstr(top->caption()));
        items_.push_back(std::make_unique<ItemView>(*top, *menu->menuAction()));
        watchPopup(*menu, items_.back().get());
        fill(*menu, top->entries);
    }
}

MenuBarView::~MenuBarView() { detach(); }

void MenuBarView::detach() {
    for (auto& a : arrays_) a->detach();
    for (auto& i : items_) i->detach();
}

void MenuBarView::fill(QMenu& menu, const std::vector<forms::MenuItem::Entry>& entries) {
    for (const auto& e : entries) {
        if (e.array) {
            arrays_.push_back(std::make_unique<ArrayView>(*e.array, menu));
        } else if (!e.item->entries.empty()) {
            QMenu* sub = menu.addMenu(qstr(e.item->caption()));
            items_.push_back(std::make_unique<ItemView>(*e.item, *sub->menuAction()));
            watchPopup(*sub, items_.back().get());
            fill(*sub, e.item->entries);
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
