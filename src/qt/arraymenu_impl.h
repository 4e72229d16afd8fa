// The insides of ArrayMenu (arraymenu.h), shared by its three files: the rows' widget
// and the menu's state. arraymenu.cpp lays the rows out and paints them,
// arraymenu_keys.cpp moves, scrolls and chooses (keys, pointer, wheel), and
// arraymenu_accessible.cpp shows the rows to assistive technology.
#pragma once

#include <QBasicTimer>
#include <QStyleOptionMenuItem>
#include <QWidget>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qt/arraymenu.h"
#include "qt/caption_widths.h"

class QAccessibleInterface;
class QWidgetAction;

namespace view {

// A caption's access key, as Qt finds it: the first printable character after a single
// "&", in upper case; 0 for none (arraymenu_keys.cpp).
char16_t accessKey(std::u16string_view s);

// What assistive technology is given for an ArrayMenu (arraymenu_accessible.cpp).
QAccessibleInterface* arrayMenuAccessible(const QString& className, QObject* object);

// The rows' widget inside the menu.
class ArrayMenuRows : public QWidget {
    Q_OBJECT
public:
    explicit ArrayMenuRows(ArrayMenu::Impl& menu);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool event(QEvent* e) override;

private:
    int arrowAt(int y) const;  // the scroll arrow at y: -1 up, 1 down, 0 none
    ArrayMenu::Impl& menu_;
    QBasicTimer scrollTimer_;
    int scrollStep_ = 0;  // -1 up, 1 down, while the pointer rests on a scroll arrow
};

struct ArrayMenu::Impl {
    Impl(ArrayMenu& menu, const std::vector<forms::MenuItem::Entry>& entries);
    ~Impl();

    // A shown row: a plain item, or item `index` of an array (read through the array).
    struct Row {
        forms::MenuItem* item;    // nullptr for an array's item
        forms::MenuArray* array;  // nullptr for a plain item
        int y;                    // top, in content coordinates
        uint16_t entry;
        int16_t index;  // in its array; -1 for a plain item
        std::u16string_view caption() const {
            return item ? std::u16string_view(item->caption()) : array->caption(index);
        }
        bool checked() const { return item ? item->checked() : array->checked(index); }
        bool enabled() const { return item ? item->enabled() : array->enabled(index); }
        bool isSeparator() const { return caption() == u"-"; }
        const std::u16string& toolTip() const { return item ? item->toolTip() : array->toolTip(index); }
    };
    struct ItemWatch;

    void detach();
    int rowCount() const;

    // Layout, recomputed when the model has changed (arraymenu.cpp).
    void modelChanged();
    void ensureLayout() const;
    int rowHeight(int row) const;
    int contentHeight() const;
    int rowAt(int y) const;  // in the rows widget's coordinates; -1 if none
    bool selectable(int row) const;
    QStyleOptionMenuItem option(int row) const;
    int maxRowsHeight() const;

    // Scrolling, moving and choosing (arraymenu_keys.cpp): offset_ is the content's y at
    // the rows widget's top.
    int scrollerHeight() const;
    bool canScrollUp() const { return offset_ > 0; }
    bool canScrollDown() const;
    void scrollToShow(int row);
    void scrollBy(int step);
    void setCurrent(int row, bool show);
    void moveCurrent(int key);
    void keyPress(QKeyEvent* e);
    void choose(int row);
    void clicked(int row);

    ArrayMenu& q;
    std::vector<forms::MenuItem::Entry> entries_;
    std::unique_ptr<ItemWatch> itemWatch_;
    ArrayMenuRows* rows_;
    QWidgetAction* holder_;
    QAction* scratch_;  // an action outside any menu, for the style's item options
    int current_ = -1;
    int offset_ = 0;
    int chosen_ = -1;  // the row the holder's next trigger is for
    bool pressed_ = false;

    mutable bool dirty_ = true;
    mutable std::vector<Row> rowList_;
    mutable int height_ = 0;  // of all rows
    mutable int width_ = 0;
    mutable int tabWidth_ = 0;
    mutable bool checkable_ = false;
    mutable std::unique_ptr<CaptionWidths> widths_;
    mutable std::vector<unsigned> rowAccessibles_;  // assistive technology's row ids, by row
};

}  // namespace view
