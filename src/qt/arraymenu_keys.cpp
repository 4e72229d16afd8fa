// The array menu's keys, pointer and wheel, as a QMenu answers them: moving the current
// row (wrapping where the style does), access keys, paging and scrolling a menu taller
// than the screen, and choosing a row through QMenu's own path.
#include <QAccessible>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QToolTip>
#include <QWheelEvent>
#include <QWidgetAction>
#include <algorithm>

#include "qt/arraymenu_impl.h"
#include "qt/convert.h"

namespace view {

// A caption's access key, as Qt finds it: the first printable character after a single
// "&", in upper case; 0 for none.
char16_t accessKey(std::u16string_view s) {
    for (size_t p = s.find(u'&'); p != std::u16string::npos && p + 1 < s.size(); p = s.find(u'&', p + 2)) {
        const QChar c(s[p + 1]);
        if (c != u'&' && c.isPrint()) return c.toUpper().unicode();
    }
    return 0;
}

int ArrayMenu::Impl::scrollerHeight() const {
    return q.style()->pixelMetric(QStyle::PM_MenuScrollerHeight, nullptr, &q);
}

bool ArrayMenu::Impl::canScrollDown() const { return offset_ + rows_->height() < contentHeight(); }

void ArrayMenu::Impl::scrollToShow(int row) {
    const int h = rows_->height();
    const int total = contentHeight();
    int off = offset_;
    if (total <= h || row < 0 || row >= rowCount()) {
        off = total <= h ? 0 : off;
    } else {
        const int sh = scrollerHeight();
        const int y = rowList_[static_cast<size_t>(row)].y;
        const int rh = rowHeight(row);
        const bool last = row + 1 == rowCount();
        if (y < off + (off > 0 ? sh : 0))
            off = row == 0 ? 0 : y - sh;  // to the top, under the up arrow
        else if (y + rh > off + h - (off + h < total ? sh : 0))
            off = last ? total - h : y + rh - h + sh;  // to the bottom, over the down arrow
        off = std::clamp(off, 0, total - h);
    }
    if (off != offset_) {
        offset_ = off;
        rows_->update();
    }
}

void ArrayMenu::Impl::scrollBy(int step) {
    const int sh = scrollerHeight();
    if (step < 0 && canScrollUp()) {
        const int r = rowAt(sh - 1);  // the row under the up arrow
        scrollToShow(std::max(r, 0));
    } else if (step > 0 && canScrollDown()) {
        const int r = rowAt(rows_->height() - sh);  // the row under the down arrow
        scrollToShow(r < 0 ? rowCount() - 1 : r);
    }
}

void ArrayMenu::Impl::setCurrent(int row, bool show) {
    if (row != current_) {
        current_ = row;
        rows_->update();
        if (row >= 0 && QAccessible::isActive()) {
            QAccessibleEvent focus(&q, QAccessible::Focus);
            focus.setChild(row);
            QAccessible::updateAccessibility(&focus);
        }
    }
    if (show && row >= 0) scrollToShow(row);
}

void ArrayMenu::Impl::moveCurrent(int key) {
    const int n = rowCount();
    auto step = [&](int from, int dir) {
        const bool wrap = q.style()->styleHint(QStyle::SH_Menu_SelectionWrap, nullptr, &q);
        for (int i = 1; i <= n; ++i) {
            int r = from + dir * i;
            if (r < 0 || r >= n) {
                if (!wrap) return -1;
                r = (r + n) % n;
            }
            if (selectable(r)) return r;
        }
        return -1;
    };
    auto first = [&] { return step(-1, 1); };
    auto last = [&] { return step(n, -1); };
    int target = -1;
    switch (key) {
        case Qt::Key_Down:
            target = current_ < 0 ? first() : step(current_, 1);
            break;
        case Qt::Key_Up:
            target = current_ < 0 ? last() : step(current_, -1);
            break;
        case Qt::Key_Home:
            target = first();
            break;
        case Qt::Key_End:
            target = last();
            break;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            // A page of rows at a time; in a menu that fits, to the first or the last.
            const bool down = key == Qt::Key_PageDown;
            if (contentHeight() <= rows_->height() || current_ < 0) {
                target = down ? last() : first();
                break;
            }
            const Row& cur = rowList_[static_cast<size_t>(current_)];
            const int page = rows_->height() - 2 * scrollerHeight();
            const int y = std::clamp(cur.y + (down ? page : -page), 0, contentHeight() - 1);
            auto it = std::upper_bound(rowList_.begin(), rowList_.end(), y,
                                       [](int v, const Row& r) { return v < r.y; });
            target = static_cast<int>(it - rowList_.begin()) - 1;
            if (!selectable(target)) target = step(target, down ? 1 : -1);
            break;
        }
        default:
            break;
    }
    if (target >= 0) setCurrent(target, true);
}

void ArrayMenu::Impl::choose(int row) {
    setCurrent(row, true);
    if (!selectable(row) || !rowList_[static_cast<size_t>(row)].enabled()) return;
    chosen_ = row;
    q.setActiveAction(holder_);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    q.QMenu::keyPressEvent(&enter);
    chosen_ = -1;
}

void ArrayMenu::Impl::clicked(int row) {
    if (row < 0 || row >= rowCount()) return;
    const Row r = rowList_[static_cast<size_t>(row)];
    if (forms::MenuArray* a = entries_[r.entry].array)
        a->userClick(r.index);
    else
        r.item->userClick();
}

void ArrayMenu::Impl::keyPress(QKeyEvent* e) {
    ensureLayout();
    int key = e->key();
    if (key == Qt::Key_Tab) key = Qt::Key_Down;
    if (key == Qt::Key_Backtab) key = Qt::Key_Up;
    switch (key) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            moveCurrent(key);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (current_ < 0)
                moveCurrent(Qt::Key_Home);
            else
                choose(current_);
            return;
        case Qt::Key_Space:
            if (q.style()->styleHint(QStyle::SH_Menu_SpaceActivatesItem, nullptr, &q)) {
                if (current_ >= 0) choose(current_);
                return;
            }
            break;
        default:
            break;
    }
    // Access keys, as in a QMenu: the only item with the key is chosen; of several, the
    // next one after the current becomes current.
    const Qt::KeyboardModifiers mods = e->modifiers();
    if ((!mods || mods == Qt::AltModifier || mods == Qt::ShiftModifier) && e->text().size() == 1) {
        const char16_t c = e->text().at(0).toUpper().unicode();
        const bool currentHasIt =
            current_ >= 0 && accessKey(rowList_[static_cast<size_t>(current_)].caption()) == c;
        int count = 0, firstMatch = -1, afterCurrent = -1;
        for (int r = 0; r < rowCount(); ++r) {
            if (accessKey(rowList_[static_cast<size_t>(r)].caption()) != c) continue;
            ++count;
            if (firstMatch < 0) firstMatch = r;
            if (currentHasIt && r > current_ && afterCurrent < 0) afterCurrent = r;
        }
        if (count == 1) return choose(firstMatch);
        if (count > 1) return setCurrent(afterCurrent >= 0 ? afterCurrent : firstMatch, true);
    }
    q.QMenu::keyPressEvent(e);  // Esc, Left, Right, Alt: the menu's own
}

void ArrayMenu::keyPressEvent(QKeyEvent* e) { d_->keyPress(e); }

int ArrayMenuRows::arrowAt(int y) const {
    const int sh = menu_.scrollerHeight();
    return menu_.canScrollUp() && y < sh ? -1 : menu_.canScrollDown() && y >= height() - sh ? 1 : 0;
}

void ArrayMenuRows::mouseMoveEvent(QMouseEvent* e) {
    ArrayMenu::Impl& m = menu_;
    const int y = e->position().toPoint().y();
    // Resting on a scroll arrow scrolls a row every 50 ms.
    scrollStep_ = arrowAt(y);
    if (scrollStep_ && !scrollTimer_.isActive()) scrollTimer_.start(50, this);
    if (!scrollStep_) scrollTimer_.stop();
    if (scrollStep_) return;
    const int r = m.rowAt(y);
    m.setCurrent(m.selectable(r) ? r : -1, false);
}

void ArrayMenuRows::mousePressEvent(QMouseEvent* e) {
    menu_.pressed_ = true;
    menu_.chosen_ = -1;
    update();
    e->ignore();  // the menu notes the press, as for any of its items
}

void ArrayMenuRows::mouseReleaseEvent(QMouseEvent* e) {
    ArrayMenu::Impl& m = menu_;
    m.pressed_ = false;
    update();
    const int y = e->position().toPoint().y();
    const int r = arrowAt(y) ? -1 : m.rowAt(y);
    if (!m.selectable(r) || !m.rowList_[static_cast<size_t>(r)].enabled()) {
        e->accept();  // a separator, an arrow or a disabled item: the menu stays open
        return;
    }
    m.setCurrent(r, false);
    m.chosen_ = r;
    e->ignore();  // the menu chooses its item, the rows, if the press was in it too
}

void ArrayMenuRows::leaveEvent(QEvent*) {
    scrollTimer_.stop();
    menu_.setCurrent(-1, false);
}

void ArrayMenuRows::wheelEvent(QWheelEvent* e) {
    if (e->angleDelta().y() != 0) menu_.scrollBy(e->angleDelta().y() > 0 ? -1 : 1);
    e->accept();
}

void ArrayMenuRows::timerEvent(QTimerEvent* e) {
    if (e->timerId() != scrollTimer_.timerId()) return QWidget::timerEvent(e);
    if (!scrollStep_ || !isVisible()) return scrollTimer_.stop();
    menu_.scrollBy(scrollStep_);
}

void ArrayMenuRows::resizeEvent(QResizeEvent*) {
    ArrayMenu::Impl& m = menu_;
    m.offset_ = std::clamp(m.offset_, 0, std::max(0, m.contentHeight() - height()));
}

bool ArrayMenuRows::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(e);
        const int r = menu_.rowAt(help->pos().y());
        const QString tip = menu_.q.toolTipsVisible() && r >= 0
                                ? qstr(menu_.rowList_[static_cast<size_t>(r)].toolTip())
                                : QString();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }
    return QWidget::event(e);
}

}  // namespace view
