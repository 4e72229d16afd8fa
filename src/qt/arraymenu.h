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
//
// Its insides are in arraymenu_impl.h: the layout (arraymenu.cpp, over the caption
// widths of caption_widths.h), the keys and scrolling (arraymenu_keys.cpp), and what
// assistive technology sees (arraymenu_accessible.cpp).
#pragma once

#include <QMenu>
#include <memory>
#include <vector>

#include "forms/controls.h"

namespace view {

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
    int currentRow() const;
    // The row's place in the menu's coordinates, after scrolling it into view.
    QRect rowGeometry(int row);

    struct Impl;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    friend class ArrayMenuAccessible;
    friend class ArrayMenuRowAccessible;
    std::unique_ptr<Impl> d_;
};

}  // namespace view
