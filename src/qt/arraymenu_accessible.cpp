// The array menu as assistive technology sees it: a popup menu whose children are its
// rows (not the one widget that draws them), each a menu item with its caption, state
// and press action.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeySequence>
#include <QPointer>
#include <QTimer>
#include <algorithm>

#include "qt/arraymenu_impl.h"
#include "qt/convert.h"

namespace view {

// Keeps just the menu and a row number; caption, state and place are read from the menu's rowList_
// when asked for. A row has no QObject of its own, hence the null object() and the parent() that
// names the menu.
class ArrayMenuRowAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ArrayMenuRowAccessible(ArrayMenu* menu, int row) : menu_(menu), row_(row) {}

    bool isValid() const override { return menu_ && row_ < menu_->rowCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return menu_ ? menu_->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return menu_ ? QAccessible::queryAccessibleInterface(menu_) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}

    // The pointer is into rowList_, which a new layout may refill, so use it within the call and
    // do not keep it. Null once the menu is gone or has too few rows.
    const ArrayMenu::Impl::Row* item() const {
        return isValid() ? &menu_->d_->rowList_[static_cast<size_t>(row_)] : nullptr;
    }
    QString text(QAccessible::Text t) const override {
        const ArrayMenu::Impl::Row* it = item();
        if (!it || it->isSeparator()) return {};
        const QString caption = qstr(it->caption());
        if (t == QAccessible::Name) {
            // What is drawn: the access-key marks go, "&&" is one "&", a shortcut stays out.
            QString name;
            for (qsizetype i = 0; i < caption.size() && caption[i] != u'\t'; ++i) {
                // Steps over the mark and takes what follows it: "Save && E&xit", a tab and
                // "Ctrl+Q" give "Save & Exit". A lone "&" at the very end has nothing to take and
                // ends the name.
                if (caption[i] == u'&' && ++i == caption.size()) break;
                name += caption[i];
            }
            return name;
        }
        if (t == QAccessible::Accelerator) {
            // Qt's key codes for Latin letters equal their upper-case characters, which is what
            // accessKey() returns, so "E&xit" gives Alt+X.
            const char16_t key = accessKey(it->caption());
            return key ? QKeySequence(Qt::ALT | Qt::Key(key)).toString(QKeySequence::NativeText) : QString();
        }
        if (t == QAccessible::Help) return qstr(it->toolTip());
        return {};
    }
    // Row tops are in content coordinates: a row at 500 in a menu scrolled by 480 is drawn 20
    // below the widget's top. Cutting the result to the rows widget leaves an empty rectangle for
    // a row scrolled away, which state() reports as offscreen.
    QRect rect() const override {
        if (!isValid() || !menu_->isVisible()) return {};
        const int y = menu_->d_->rowList_[static_cast<size_t>(row_)].y - menu_->d_->offset_;
        const QPoint at = menu_->d_->rows_->mapToGlobal(QPoint(0, y));
        return QRect(at, QSize(menu_->d_->rows_->width(), menu_->d_->rowHeight(row_))) &
               QRect(menu_->d_->rows_->mapToGlobal(QPoint(0, 0)), menu_->d_->rows_->size());
    }
    QAccessible::Role role() const override {
        const ArrayMenu::Impl::Row* it = item();
        return it && it->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        const ArrayMenu::Impl::Row* it = item();
        if (!it) {
            s.invalid = true;
            return s;
        }
        s.disabled = !it->enabled();
        s.focusable = true;
        s.checkable = it->checked();
        s.checked = it->checked();
        // setCurrent() announces focus with the row as the event's child; reading current_ here
        // and in focusChild() keeps both answers in step with that event.
        s.focused = s.selected = row_ == menu_->d_->current_;
        s.invisible = !menu_->isVisible();
        s.offscreen = rect().isEmpty();
        return s;
    }
    // The action interface is the second base class, at another address than the first, so the
    // cast must come before the pointer becomes void*.
    void* interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    // Chosen from the event loop, not inside the call: a row may open a modal dialog, and
    // the assistive tool's call would get no answer until that dialog closed.
    void doAction(const QString& name) override {
        if (name != pressAction() || !isValid()) return;
        // When the timer fires the menu may be gone or have fewer rows, so both are tested again.
        // A disabled row becomes current in choose() but is not triggered.
        QTimer::singleShot(0, menu_.data(), [menu = menu_, row = row_] {
            if (menu && row < menu->d_->rowCount()) menu->d_->choose(row);
        });
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<ArrayMenu> menu_;
    int row_;
};

class ArrayMenuAccessible final : public QAccessibleWidget {
public:
    explicit ArrayMenuAccessible(ArrayMenu* menu) : QAccessibleWidget(menu, QAccessible::PopupMenu) {}
    ArrayMenu* menu() const { return static_cast<ArrayMenu*>(object()); }

    int childCount() const override { return menu()->rowCount(); }
    // Interfaces are made on first request, so rows not asked about get none. Asking first for row
    // 5 grows the list to six ids, five of them 0 for "not made yet". Registering hands the
    // interface to Qt, which owns it; later calls find the same one by its id.
    QAccessibleInterface* child(int row) const override {
        ArrayMenu* m = menu();
        if (row < 0 || row >= m->rowCount()) return nullptr;
        auto& ids = m->d_->rowAccessibles_;
        if (ids.size() <= static_cast<size_t>(row)) ids.resize(static_cast<size_t>(row) + 1, 0);
        unsigned& id = ids[static_cast<size_t>(row)];
        if (!id) id = QAccessible::registerAccessibleInterface(new ArrayMenuRowAccessible(m, row));
        return QAccessible::accessibleInterface(id);
    }
    // An id's place in the list is its row number; -1 means child() has not handed that interface
    // out.
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto& ids = menu()->d_->rowAccessibles_;
        const auto it = std::find(ids.begin(), ids.end(),
                                  QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child)));
        return it == ids.end() ? -1 : static_cast<int>(it - ids.begin());
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        ArrayMenu* m = menu();
        const QPoint p = m->d_->rows_->mapFromGlobal(QPoint(x, y));
        return m->d_->rows_->rect().contains(p) ? child(m->d_->rowAt(p.y())) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        return menu()->d_->current_ >= 0 ? child(menu()->d_->current_) : nullptr;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return menu()->title().remove(u'&');
        return QAccessibleWidget::text(t);
    }
};

// Qt calls its factories with the object's class name and then those of its base classes; null
// leaves the object to another factory.
QAccessibleInterface* arrayMenuAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String(ArrayMenu::staticMetaObject.className()))
        if (auto* m = qobject_cast<ArrayMenu*>(object)) return new ArrayMenuAccessible(m);
    return nullptr;
}

}  // namespace view
