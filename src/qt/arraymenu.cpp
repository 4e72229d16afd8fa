// The array menu's layout: the rows the model's items give, sized as the style sizes
// menu items, and painted as it paints them, between the scroll arrows.
#include <QAccessible>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QWidgetAction>
#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "qt/arraymenu_impl.h"
#include "qt/convert.h"

namespace view {

// Every plain item of the menu and every array carries this view: any change of an item,
// and any item made or destroyed, lays the menu out again.
struct ArrayMenu::Impl::ItemWatch final : forms::View {
    explicit ItemWatch(ArrayMenu::Impl* m) : menu(m) {}
    void changed(forms::Prop) override { menu->modelChanged(); }
    ArrayMenu::Impl* menu;
};

ArrayMenu::Impl::Impl(ArrayMenu& menu, const std::vector<forms::MenuItem::Entry>& entries)
    : q(menu), entries_(entries), itemWatch_(std::make_unique<ItemWatch>(this)) {
    if (entries_.size() > UINT16_MAX) throw std::length_error("too many menu entries");
    static const bool accessible = (QAccessible::installFactory(arrayMenuAccessible), true);
    (void)accessible;
    scratch_ = new QAction(&q);
    rows_ = new ArrayMenuRows(*this);
    holder_ = new QWidgetAction(&q);
    holder_->setDefaultWidget(rows_);
    q.addAction(holder_);
    for (const auto& e : entries_) {
        if (e.array) {
            e.array->attachView(itemWatch_.get());
        } else {
            if (!e.item->entries.empty())
                throw std::logic_error("a menu with item arrays holds no sub-menus");
            e.item->attachView(itemWatch_.get());
        }
    }
    // The holder is chosen through QMenu's own path (Enter, or a click released on it):
    // the menus close, and then it triggers, for the row chosen.
    QObject::connect(holder_, &QAction::triggered, &q, [this] {
        const int row = chosen_;
        chosen_ = -1;
        if (row >= 0) clicked(row);
    });
    // Opened from the keyboard, QMenu makes its first item current: the first row.
    QObject::connect(holder_, &QAction::hovered, &q, [this] {
        if (current_ < 0 && !rows_->underMouse()) moveCurrent(Qt::Key_Home);
    });
    QObject::connect(&q, &QMenu::aboutToShow, &q, [this] {
        current_ = -1;
        offset_ = 0;
        chosen_ = -1;
        pressed_ = false;
    });
}

ArrayMenu::Impl::~Impl() = default;

ArrayMenu::ArrayMenu(const QString& title, const std::vector<forms::MenuItem::Entry>& entries,
                     QWidget* parent)
    : QMenu(title, parent), d_(std::make_unique<Impl>(*this, entries)) {}

ArrayMenu::~ArrayMenu() {
    d_->detach();
    for (unsigned id : d_->rowAccessibles_)
        if (id) QAccessible::deleteAccessibleInterface(id);
    // The rows' widget (owned by the holder) goes while the state it reads still exists.
    delete d_->holder_;
}

void ArrayMenu::detach() { d_->detach(); }

int ArrayMenu::rowCount() const { return d_->rowCount(); }

int ArrayMenu::currentRow() const { return d_->current_; }

QString ArrayMenu::rowText(int row) const {
    const Impl& d = *d_;
    d.ensureLayout();
    return row >= 0 && row < d.rowCount() ? qstr(d.rowList_[static_cast<size_t>(row)].caption()) : QString();
}

QRect ArrayMenu::rowGeometry(int row) {
    Impl& d = *d_;
    d.ensureLayout();
    if (row < 0 || row >= d.rowCount()) return {};
    d.scrollToShow(row);
    const QPoint at = d.rows_->mapTo(this, QPoint(0, d.rowList_[static_cast<size_t>(row)].y - d.offset_));
    return {at, QSize(d.rows_->width(), d.rowHeight(row))};
}

void ArrayMenu::Impl::detach() {
    for (const auto& e : entries_) {
        if (e.item && e.item->view() == itemWatch_.get()) e.item->attachView(nullptr);
        if (e.array && e.array->view() == itemWatch_.get()) e.array->attachView(nullptr);
    }
    entries_.clear();
    rowList_.clear();
    dirty_ = true;
    current_ = -1;
}

int ArrayMenu::Impl::rowCount() const {
    ensureLayout();
    return static_cast<int>(rowList_.size());
}

void ArrayMenu::Impl::modelChanged() {
    // Closed, the menu is laid out when it next opens: a start-up that makes thousands
    // of items costs a flag each.
    if (dirty_ && !q.isVisible()) return;
    dirty_ = true;
    QActionEvent e(QEvent::ActionChanged, holder_);
    q.QMenu::actionEvent(&e);  // the menu takes the rows' new size (at once when shown)
    if (q.isVisible()) {
        rows_->updateGeometry();
        rows_->update();
    }
}

void ArrayMenu::Impl::ensureLayout() const {
    if (!dirty_) return;
    dirty_ = false;
    rowList_.clear();
    // The shown rows; separators as QMenu shows them: none first or last, no two in a row.
    bool lastWasSeparator = true;
    auto add = [&](const Row& row, bool visible) {
        const bool separator = row.isSeparator();
        if (!visible || (separator && lastWasSeparator)) return;
        lastWasSeparator = separator;
        rowList_.push_back(row);
    };
    for (size_t e = 0; e < entries_.size(); ++e) {
        const auto entry = static_cast<uint16_t>(e);
        if (forms::MenuArray* a = entries_[e].array) {
            rowList_.reserve(rowList_.size() + static_cast<size_t>(a->size()));
            for (int i = 0; i < a->size(); ++i)
                if (a->exists(i)) add({nullptr, a, 0, entry, static_cast<int16_t>(i)}, a->visible(i));
        } else {
            forms::MenuItem* item = entries_[e].item;
            add({item, nullptr, 0, entry, -1}, item->visible());
        }
    }
    while (!rowList_.empty() && rowList_.back().isSeparator()) rowList_.pop_back();

    // Rows fall into kinds that the style sizes alike (separator, with a shortcut after
    // a tab, with a check mark); each kind is sized once, for its widest text.
    if (!widths_ || widths_->font() != q.font()) widths_ = std::make_unique<CaptionWidths>(q.font());
    auto kindOf = [](bool separator, bool checked, size_t tab) {
        return separator ? 1 : (tab != std::u16string::npos ? 2 : 0) | (checked ? 4 : 0);
    };
    struct Widest {
        int text = -1;
        int row = -1;
    };
    std::array<Widest, 8> widest{};
    tabWidth_ = 0;
    checkable_ = false;
    std::vector<uint8_t> kinds(rowList_.size());
    for (size_t r = 0; r < rowList_.size(); ++r) {
        const Row& row = rowList_[r];
        const std::u16string_view view = row.caption();
        const bool separator = view == u"-";
        const bool checked = row.checked();
        const size_t tab = separator ? std::u16string::npos : view.find(u'\t');
        const int kind = kindOf(separator, checked, tab);
        kinds[r] = static_cast<uint8_t>(kind);
        int text = 0;
        if (!separator) {
            text = widths_->text(view.substr(0, tab));
            if (tab != std::u16string::npos)
                tabWidth_ = std::max(tabWidth_, widths_->plain(view.substr(tab + 1)));
            checkable_ = checkable_ || checked;
        }
        if (text > widest[static_cast<size_t>(kind)].text)
            widest[static_cast<size_t>(kind)] = {text, static_cast<int>(r)};
    }
    std::array<int, 8> heights{};
    width_ = 0;
    const int textHeight = QFontMetrics(q.font()).height();
    for (size_t k = 0; k < widest.size(); ++k) {
        if (widest[k].row < 0) continue;
        const QStyleOptionMenuItem opt = option(widest[k].row);
        const QSize base =
            k == 1 ? QSize(2, 2) : QSize(widest[k].text, std::max(opt.fontMetrics.height(), textHeight));
        const QSize sz = q.style()->sizeFromContents(QStyle::CT_MenuItem, &opt, base, &q);
        width_ = std::max(width_, sz.width());
        heights[k] = sz.height();
    }
    width_ += tabWidth_;
    int y = 0;
    for (size_t r = 0; r < rowList_.size(); ++r) {
        rowList_[r].y = y;
        y += heights[kinds[r]];
    }
    height_ = y;
}

int ArrayMenu::Impl::rowHeight(int row) const {
    const auto r = static_cast<size_t>(row);
    return (r + 1 < rowList_.size() ? rowList_[r + 1].y : height_) - rowList_[r].y;
}

int ArrayMenu::Impl::rowAt(int y) const {
    ensureLayout();
    const int at = y + offset_;
    if (rowList_.empty() || at < 0 || at >= height_) return -1;
    auto it =
        std::upper_bound(rowList_.begin(), rowList_.end(), at, [](int v, const Row& r) { return v < r.y; });
    return static_cast<int>(it - rowList_.begin()) - 1;
}

bool ArrayMenu::Impl::selectable(int row) const {
    if (row < 0 || row >= static_cast<int>(rowList_.size())) return false;
    const Row& item = rowList_[static_cast<size_t>(row)];
    return !item.isSeparator() &&
           (item.enabled() || q.style()->styleHint(QStyle::SH_Menu_AllowActiveAndDisabled, nullptr, &q));
}

// The style's option for a row, made by QMenu itself from an action that looks like the
// row's item (QMenu's own sizes and states), then given the menu-wide values of the rows.
QStyleOptionMenuItem ArrayMenu::Impl::option(int row) const {
    const Row& item = rowList_[static_cast<size_t>(row)];
    {
        const QSignalBlocker block(scratch_);
        scratch_->setSeparator(item.isSeparator());
        scratch_->setText(qstr(item.caption()));
        scratch_->setCheckable(item.checked());
        scratch_->setChecked(item.checked());
        scratch_->setEnabled(item.enabled());
    }
    QStyleOptionMenuItem opt;
    q.initStyleOption(&opt, scratch_);
    opt.menuHasCheckableItems = checkable_;
    opt.reservedShortcutWidth = tabWidth_;
    opt.maxIconWidth = 0;
    if (row == current_ && !item.isSeparator())
        opt.state |= QStyle::State_Selected | (pressed_ ? QStyle::State_Sunken : QStyle::State_None);
    return opt;
}

int ArrayMenu::Impl::maxRowsHeight() const {
    // The whole menu fits the screen it opens on, also where QMenu places a menu as tall
    // as the screen (a frame's width below its top); its frame and margins take the rest.
    const QScreen* s = q.screen();
    const int fw = q.style()->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, &q);
    const int vmargin = q.style()->pixelMetric(QStyle::PM_MenuVMargin, nullptr, &q);
    const int desk = q.style()->pixelMetric(QStyle::PM_MenuDesktopFrameWidth, nullptr, &q);
    const int avail = s ? s->availableGeometry().height() : 480;
    return std::max(scrollerHeight() * 3, avail - 2 * (fw + vmargin + desk) - 2 * fw);
}

int ArrayMenu::Impl::contentHeight() const {
    ensureLayout();
    return height_;
}

ArrayMenuRows::ArrayMenuRows(ArrayMenu::Impl& menu) : menu_(menu) { setMouseTracking(true); }

QSize ArrayMenuRows::sizeHint() const {
    menu_.ensureLayout();
    return {menu_.width_, std::min(menu_.height_, menu_.maxRowsHeight())};
}

void ArrayMenuRows::paintEvent(QPaintEvent* e) {
    ArrayMenu::Impl& m = menu_;
    m.ensureLayout();
    QPainter p(this);
    QStyle* style = m.q.style();
    // Rows show between the scroll arrows; the menu's own background is under the arrows.
    const int sh = m.scrollerHeight();
    const QRect shown =
        e->rect() & QRect(0, m.canScrollUp() ? sh : 0, width(),
                          height() - (m.canScrollUp() ? sh : 0) - (m.canScrollDown() ? sh : 0));
    for (int r = std::max(m.rowAt(shown.top()), 0); r < m.rowCount() && !shown.isEmpty(); ++r) {
        const int top = m.rowList_[static_cast<size_t>(r)].y - m.offset_;
        if (top > shown.bottom()) break;
        QStyleOptionMenuItem opt = m.option(r);
        opt.rect = QRect(0, top, width(), m.rowHeight(r));
        p.setClipRect(opt.rect & shown);
        style->drawControl(QStyle::CE_MenuItem, &opt, &p, &m.q);
    }
    // The scroll arrows over the rows, as QMenu draws them.
    auto scroller = [&](const QRect& rect, bool down) {
        QStyleOptionMenuItem opt;
        opt.initFrom(&m.q);
        opt.state = QStyle::State_Enabled | (down ? QStyle::State_DownArrow : QStyle::State_None);
        opt.checkType = QStyleOptionMenuItem::NotCheckable;
        opt.maxIconWidth = 0;
        opt.reservedShortcutWidth = 0;
        opt.rect = rect;
        opt.menuItemType = QStyleOptionMenuItem::Scroller;
        p.setClipRect(rect);
        style->drawControl(QStyle::CE_MenuScroller, &opt, &p, &m.q);
    };
    if (m.canScrollUp()) scroller(QRect(0, 0, width(), sh), false);
    if (m.canScrollDown()) scroller(QRect(0, height() - sh, width(), sh), true);
}

}  // namespace view
