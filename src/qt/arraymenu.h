// ArrayMenu: a menu that holds menu-item arrays (and plain items), drawn from the
// model's items themselves instead of one QAction per item. A favourites menu can hold
// 32,767 items, and a QMenu takes about a second to fill and lay out that many actions;
// this one lays them out in a few milliseconds and paints only the rows on screen.
//
// It looks and answers like a QMenu: the style draws every row as a menu item, with
// the same widths, heights, check marks, access-key underlines and selection; the keys
// (arrows, Home, End, Page Up/Down, Tab, Enter, Space, access keys) move and choose as
// in a QMenu; a menu taller than the screen scrolls with the style's scroll arrows,
// the wheel and the keys. The rows are one widget item of a real QMenu, so placing,
// the frame, opening from the parent menu, Esc, Left, Right and closing the menus on a
// choice are Qt's own.
#pragma once

#include <QBasicTimer>
#include <QMenu>
#include <QStyleOptionMenuItem>
#include <QWidget>
#include <array>
#include <memory>
#include <vector>

#include "forms/controls.h"

class QWidgetAction;

namespace view {

class ArrayMenu;
class CaptionWidths;

// The rows' widget inside the menu.
class ArrayMenuRows : public QWidget {
    Q_OBJECT
public:
    explicit ArrayMenuRows(ArrayMenu& menu);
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
    ArrayMenu& menu_;
    QBasicTimer scrollTimer_;
    int scrollStep_ = 0;  // -1 up, 1 down, while the pointer rests on a scroll arrow
};

class ArrayMenu : public QMenu {
    Q_OBJECT
public:
    ArrayMenu(const QString& title, const std::vector<forms::MenuItem::Entry>& entries, QWidget* parent);
    ~ArrayMenu() override;

    // Lets go of the model's items (before they are destroyed).
    void detach();

    // The shown rows, in order: what a user sees and chooses. For tests and assistive
    // technology.
    int rowCount() const;
    QString rowText(int row) const;  // the caption, with its "&" access-key marks
    int currentRow() const { return current_; }
    // The row's place in the menu's coordinates, after scrolling it into view.
    QRect rowGeometry(int row);

    struct Row {
        forms::MenuItem* item;
        int y;  // top, in content coordinates
        uint16_t entry;
        int16_t index;  // in its array; -1 for a plain item
    };

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    friend class ArrayMenuRows;
    friend class ArrayMenuAccessible;
    friend class ArrayMenuRowAccessible;
    struct ItemWatch;
    struct ArrayWatch;

    // Layout, recomputed when the model has changed.
    void modelChanged();
    void arrayChanged(ArrayWatch& w);
    void ensureLayout() const;
    int rowHeight(int row) const;
    int contentHeight() const;
    int rowAt(int y) const;  // in the rows widget's coordinates; -1 if none
    bool selectable(int row) const;
    QStyleOptionMenuItem option(int row) const;
    int maxRowsHeight() const;

    // Scrolling: offset_ is the content's y at the rows widget's top.
    int scrollerHeight() const;
    bool canScrollUp() const { return offset_ > 0; }
    bool canScrollDown() const;
    void scrollToShow(int row);
    void scrollBy(int step);
    void setCurrent(int row, bool show);
    void moveCurrent(int key);
    void choose(int row);
    void clicked(int row);

    std::vector<forms::MenuItem::Entry> entries_;
    std::unique_ptr<ItemWatch> itemWatch_;
    std::vector<std::unique_ptr<ArrayWatch>> arrayWatches_;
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
