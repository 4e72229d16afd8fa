#include "qt/arraymenu.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPainter>
#include <QRawFont>
#include <QScreen>
#include <QStyle>
#include <QToolTip>
#include <QWidgetAction>
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "qt/convert.h"

namespace view {

namespace {

// Whether an OpenType substitution table turns on, for horizontal text, a feature that
// can join characters into one glyph of another width.
bool joinsCharacters(const QByteArray& gsub) {
    const auto* d = reinterpret_cast<const unsigned char*>(gsub.constData());
    const auto n = static_cast<size_t>(gsub.size());
    auto u16 = [&](size_t at) -> size_t {
        return at + 2 <= n ? static_cast<size_t>(d[at] << 8 | d[at + 1]) : 0;
    };
    if (n < 10) return false;
    const size_t list = u16(6);
    const size_t count = u16(list);
    for (size_t i = 0; i < count; ++i) {
        const size_t at = list + 2 + 6 * i;
        if (at + 4 > n) return true;  // damaged: assume the worst
        const std::string_view tag(reinterpret_cast<const char*>(d + at), 4);
        if (tag == "liga" || tag == "clig" || tag == "rlig" || tag == "calt" || tag == "rclt") return true;
    }
    return false;
}

}  // namespace

// Text widths as a QMenu measures its items (the "&" access-key marks are not drawn),
// for tens of thousands of captions at once. Qt adds up the glyphs' advances (in 1/64
// pixel); for a font without kerning and ligatures that sum is taken here directly from
// the font's advances, for printable ASCII, Latin-1 letters and signs, and Japanese
// kana, kanji and full-width forms the font has (text that Qt shapes glyph by glyph).
// Any other text is measured by Qt itself and remembered.
class CaptionWidths {
public:
    explicit CaptionWidths(const QFont& f) : font_(f), fm_(f), fmf_(f), raw_(QRawFont::fromFont(f)) {
        simple_ = raw_.isValid() && raw_.fontTable("kern").isEmpty() && raw_.fontTable("GPOS").isEmpty() &&
                  !joinsCharacters(raw_.fontTable("GSUB"));
        if (simple_)
            for (char16_t c = 0x20; c < 0x7F; ++c) ascii_[c - 0x20] = glyph(c);
    }
    const QFont& font() const { return font_; }

    // An item's text, as drawn with its access keys shown.
    int text(std::u16string_view s) {
        if (simple_) {
            int64_t sum = 0, overhang = 0;
            bool known = true, drawn = false;
            for (size_t i = 0; i < s.size() && known; ++i) {
                if (s[i] == u'&' && ++i == s.size()) break;  // a last lone "&" is not drawn
                known = add(s[i], sum, &overhang);
                drawn = true;
            }
            // Laid-out text reaches past its advances by the part of its last glyph that
            // stands out to the right, up to the next whole pixel.
            if (known && drawn) return static_cast<int>((sum + overhang + 63) / 64);
        }
        return measured(s, true);
    }
    // A shortcut text after a tab: plain text, rounded as Qt rounds an advance.
    int plain(std::u16string_view s) {
        int64_t sum = 0;
        if (simple_ && std::all_of(s.begin(), s.end(), [&](char16_t c) { return add(c, sum, nullptr); }))
            return static_cast<int>((sum + 32) / 64);
        return measured(s, false);
    }

private:
    // A glyph's advance and how far it stands out past it on the right, in 1/64 pixel;
    // none for a character the font does not have.
    struct Glyph {
        int64_t advance = -1, overhang = 0;
    };
    Glyph glyph(char16_t c) const {
        if (!raw_.supportsCharacter(QChar(c))) return {};
        return {std::llround(fmf_.horizontalAdvance(QChar(c)) * 64),
                std::max<int64_t>(0, -std::llround(fmf_.rightBearing(QChar(c)) * 64))};
    }
    bool add(char16_t c, int64_t& sum, int64_t* overhang) {
        const Glyph* g = nullptr;
        if (c >= 0x20 && c < 0x7F) {
            g = &ascii_[c - 0x20];
        } else {
            const bool glyphByGlyph = (c >= 0xA1 && c <= 0xFF && c != 0xAD) ||
                                      (c >= 0x3000 && c <= 0x30FF && c != 0x3099 && c != 0x309A) ||
                                      (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
                                      (c >= 0xFF01 && c <= 0xFFEF);
            if (!glyphByGlyph) return false;
            auto it = others_.constFind(c);
            if (it == others_.constEnd()) it = others_.insert(c, glyph(c));
            g = &*it;
        }
        if (g->advance < 0) return false;  // drawn from another font
        sum += g->advance;
        if (overhang) *overhang = g->overhang;
        return true;
    }

    int measured(std::u16string_view s, bool mnemonic) {
        const QString q = QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
        QHash<QString, int>& cache = mnemonic ? texts_ : plains_;
        if (auto it = cache.constFind(q); it != cache.constEnd()) return *it;
        if (cache.size() > 100000) cache.clear();
        const int w = mnemonic
                          ? fm_.boundingRect(QRect(), Qt::TextSingleLine | Qt::TextShowMnemonic, q).width()
                          : fm_.horizontalAdvance(q);
        cache.insert(q, w);
        return w;
    }

    QFont font_;
    QFontMetrics fm_;
    QFontMetricsF fmf_;
    QRawFont raw_;
    bool simple_ = false;
    Glyph ascii_[0x5F];
    QHash<char16_t, Glyph> others_;
    QHash<QString, int> texts_, plains_;
};

namespace {

// A caption's access key, as Qt finds it: the first printable character after a single
// "&", in upper case; 0 for none.
char16_t accessKey(const std::u16string& s) {
    for (size_t p = s.find(u'&'); p != std::u16string::npos && p + 1 < s.size(); p = s.find(u'&', p + 2)) {
        const QChar c(s[p + 1]);
        if (c != u'&' && c.isPrint()) return c.toUpper().unicode();
    }
    return 0;
}

}  // namespace

QAccessibleInterface* arrayMenuAccessible(const QString& className, QObject* object);

// Every plain item of the menu and every item of its arrays carries this view: any
// change of one lays the menu out again.
struct ArrayMenu::ItemWatch final : forms::View {
    explicit ItemWatch(ArrayMenu* m) : menu(m) {}
    void changed(forms::Prop) override { menu->modelChanged(); }
    ArrayMenu* menu;
};

// An array's own view: items made and destroyed.
struct ArrayMenu::ArrayWatch final : forms::View {
    ArrayWatch(ArrayMenu* m, forms::MenuArray* a) : menu(m), array(a) {}
    void changed(forms::Prop p) override {
        if (p == forms::Prop::Items) menu->arrayChanged(*this);
    }
    // Gives the item view to every item in [from, to) that does not have it yet.
    void watch(int from, int to) {
        for (int i = from; i < to; ++i)
            if (array->exists(i) && (*array)[i].view() != menu->itemWatch_.get())
                (*array)[i].attachView(menu->itemWatch_.get());
    }
    ArrayMenu* menu;
    forms::MenuArray* array;
    int seen = 0;  // the array's size at the last change
};

ArrayMenuRows::ArrayMenuRows(ArrayMenu& menu) : menu_(menu) { setMouseTracking(true); }

QSize ArrayMenuRows::sizeHint() const {
    menu_.ensureLayout();
    return {menu_.width_, std::min(menu_.height_, menu_.maxRowsHeight())};
}

ArrayMenu::ArrayMenu(const QString& title, const std::vector<forms::MenuItem::Entry>& entries,
                     QWidget* parent)
    : QMenu(title, parent), entries_(entries), itemWatch_(std::make_unique<ItemWatch>(this)) {
    if (entries_.size() > UINT16_MAX) throw std::length_error("too many menu entries");
    static const bool accessible = (QAccessible::installFactory(arrayMenuAccessible), true);
    (void)accessible;
    scratch_ = new QAction(this);
    rows_ = new ArrayMenuRows(*this);
    holder_ = new QWidgetAction(this);
    holder_->setDefaultWidget(rows_);
    addAction(holder_);
    for (const auto& e : entries_) {
        if (e.array) {
            auto w = std::make_unique<ArrayWatch>(this, e.array);
            e.array->attachView(w.get());
            w->seen = e.array->size();
            w->watch(0, w->seen);
            arrayWatches_.push_back(std::move(w));
        } else {
            if (!e.item->entries.empty())
                throw std::logic_error("a menu with item arrays holds no sub-menus");
            e.item->attachView(itemWatch_.get());
        }
    }
    // The holder is chosen through QMenu's own path (Enter, or a click released on it):
    // the menus close, and then it triggers, for the row chosen.
    connect(holder_, &QAction::triggered, this, [this] {
        const int row = chosen_;
        chosen_ = -1;
        if (row >= 0) clicked(row);
    });
    // Opened from the keyboard, QMenu makes its first item current: the first row.
    connect(holder_, &QAction::hovered, this, [this] {
        if (current_ < 0 && !rows_->underMouse()) moveCurrent(Qt::Key_Home);
    });
    connect(this, &QMenu::aboutToShow, this, [this] {
        current_ = -1;
        offset_ = 0;
        chosen_ = -1;
        pressed_ = false;
    });
}

ArrayMenu::~ArrayMenu() {
    detach();
    for (unsigned id : rowAccessibles_)
        if (id) QAccessible::deleteAccessibleInterface(id);
}

void ArrayMenu::detach() {
    for (auto& w : arrayWatches_) {
        for (int i = 0; i < w->array->size(); ++i)
            if (w->array->exists(i) && (*w->array)[i].view() == itemWatch_.get())
                (*w->array)[i].attachView(nullptr);
        if (w->array->view() == w.get()) w->array->attachView(nullptr);
    }
    for (const auto& e : entries_)
        if (e.item && e.item->view() == itemWatch_.get()) e.item->attachView(nullptr);
    arrayWatches_.clear();
    entries_.clear();
    rowList_.clear();
    dirty_ = true;
    current_ = -1;
}

void ArrayMenu::arrayChanged(ArrayWatch& w) {
    const int n = w.array->size();
    // Each change makes or destroys one item: made at the end, the new items are past
    // the old size; made or destroyed inside, the size stays and all are looked at.
    if (n > w.seen)
        w.watch(w.seen, n);
    else if (n == w.seen)
        w.watch(0, n);
    w.seen = n;
    modelChanged();
}

void ArrayMenu::modelChanged() {
    // Closed, the menu is laid out when it next opens: a start-up that makes thousands
    // of items costs a flag each.
    if (dirty_ && !isVisible()) return;
    dirty_ = true;
    QActionEvent e(QEvent::ActionChanged, holder_);
    QMenu::actionEvent(&e);  // the menu takes the rows' new size (at once when shown)
    if (isVisible()) {
        rows_->updateGeometry();
        rows_->update();
    }
}

int ArrayMenu::rowCount() const {
    ensureLayout();
    return static_cast<int>(rowList_.size());
}

QString ArrayMenu::rowText(int row) const {
    ensureLayout();
    return row >= 0 && row < rowCount() ? qstr(rowList_[static_cast<size_t>(row)].item->caption())
                                        : QString();
}

QRect ArrayMenu::rowGeometry(int row) {
    ensureLayout();
    if (row < 0 || row >= rowCount()) return {};
    scrollToShow(row);
    const QPoint at = rows_->mapTo(this, QPoint(0, rowList_[static_cast<size_t>(row)].y - offset_));
    return {at, QSize(rows_->width(), rowHeight(row))};
}

void ArrayMenu::ensureLayout() const {
    if (!dirty_) return;
    dirty_ = false;
    rowList_.clear();
    // The shown rows; separators as QMenu shows them: none first or last, no two in a row.
    bool lastWasSeparator = true;
    auto add = [&](forms::MenuItem& item, size_t entry, int index) {
        if (!item.visible() || (item.isSeparator() && lastWasSeparator)) return;
        lastWasSeparator = item.isSeparator();
        rowList_.push_back({&item, 0, static_cast<uint16_t>(entry), static_cast<int16_t>(index)});
    };
    for (size_t e = 0; e < entries_.size(); ++e) {
        if (forms::MenuArray* a = entries_[e].array) {
            for (int i = 0; i < a->size(); ++i)
                if (a->exists(i)) add((*a)[i], e, i);
        } else {
            add(*entries_[e].item, e, -1);
        }
    }
    while (!rowList_.empty() && rowList_.back().item->isSeparator()) rowList_.pop_back();

    // Rows fall into kinds that the style sizes alike (separator, with a shortcut after
    // a tab, with a check mark); each kind is sized once, for its widest text.
    if (!widths_ || widths_->font() != font()) widths_ = std::make_unique<CaptionWidths>(font());
    auto kindOf = [](const forms::MenuItem& item, size_t tab) {
        return item.isSeparator() ? 1 : (tab != std::u16string::npos ? 2 : 0) | (item.checked() ? 4 : 0);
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
        const forms::MenuItem& item = *rowList_[r].item;
        const std::u16string& c = item.caption();
        const size_t tab = item.isSeparator() ? std::u16string::npos : c.find(u'\t');
        const int kind = kindOf(item, tab);
        kinds[r] = static_cast<uint8_t>(kind);
        int text = 0;
        if (!item.isSeparator()) {
            const std::u16string_view view(c);
            text = widths_->text(view.substr(0, tab));
            if (tab != std::u16string::npos)
                tabWidth_ = std::max(tabWidth_, widths_->plain(view.substr(tab + 1)));
            checkable_ = checkable_ || item.checked();
        }
        if (text > widest[static_cast<size_t>(kind)].text)
            widest[static_cast<size_t>(kind)] = {text, static_cast<int>(r)};
    }
    std::array<int, 8> heights{};
    width_ = 0;
    const int textHeight = QFontMetrics(font()).height();
    for (size_t k = 0; k < widest.size(); ++k) {
        if (widest[k].row < 0) continue;
        const QStyleOptionMenuItem opt = option(widest[k].row);
        const QSize base =
            k == 1 ? QSize(2, 2) : QSize(widest[k].text, std::max(opt.fontMetrics.height(), textHeight));
        const QSize sz = style()->sizeFromContents(QStyle::CT_MenuItem, &opt, base, this);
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

int ArrayMenu::rowHeight(int row) const {
    const auto r = static_cast<size_t>(row);
    return (r + 1 < rowList_.size() ? rowList_[r + 1].y : height_) - rowList_[r].y;
}

int ArrayMenu::rowAt(int y) const {
    ensureLayout();
    const int at = y + offset_;
    if (rowList_.empty() || at < 0 || at >= height_) return -1;
    auto it =
        std::upper_bound(rowList_.begin(), rowList_.end(), at, [](int v, const Row& r) { return v < r.y; });
    return static_cast<int>(it - rowList_.begin()) - 1;
}

bool ArrayMenu::selectable(int row) const {
    if (row < 0 || row >= static_cast<int>(rowList_.size())) return false;
    const forms::MenuItem& item = *rowList_[static_cast<size_t>(row)].item;
    return !item.isSeparator() &&
           (item.enabled() || style()->styleHint(QStyle::SH_Menu_AllowActiveAndDisabled, nullptr, this));
}

// The style's option for a row, made by QMenu itself from an action that looks like the
// row's item (QMenu's own sizes and states), then given the menu-wide values of the rows.
QStyleOptionMenuItem ArrayMenu::option(int row) const {
    const forms::MenuItem& item = *rowList_[static_cast<size_t>(row)].item;
    {
        const QSignalBlocker block(scratch_);
        scratch_->setSeparator(item.isSeparator());
        scratch_->setText(qstr(item.caption()));
        scratch_->setCheckable(item.checked());
        scratch_->setChecked(item.checked());
        scratch_->setEnabled(item.enabled());
    }
    QStyleOptionMenuItem opt;
    initStyleOption(&opt, scratch_);
    opt.menuHasCheckableItems = checkable_;
    opt.reservedShortcutWidth = tabWidth_;
    opt.maxIconWidth = 0;
    if (row == current_ && !item.isSeparator())
        opt.state |= QStyle::State_Selected | (pressed_ ? QStyle::State_Sunken : QStyle::State_None);
    return opt;
}

int ArrayMenu::maxRowsHeight() const {
    // The whole menu fits the screen it opens on, also where QMenu places a menu as tall
    // as the screen (a frame's width below its top); its frame and margins take the rest.
    const QScreen* s = screen();
    const int fw = style()->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, this);
    const int vmargin = style()->pixelMetric(QStyle::PM_MenuVMargin, nullptr, this);
    const int desk = style()->pixelMetric(QStyle::PM_MenuDesktopFrameWidth, nullptr, this);
    const int avail = s ? s->availableGeometry().height() : 480;
    return std::max(scrollerHeight() * 3, avail - 2 * (fw + vmargin + desk) - 2 * fw);
}

int ArrayMenu::scrollerHeight() const {
    return style()->pixelMetric(QStyle::PM_MenuScrollerHeight, nullptr, this);
}

int ArrayMenu::contentHeight() const {
    ensureLayout();
    return height_;
}

bool ArrayMenu::canScrollDown() const { return offset_ + rows_->height() < contentHeight(); }

void ArrayMenu::scrollToShow(int row) {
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

void ArrayMenu::scrollBy(int step) {
    const int sh = scrollerHeight();
    if (step < 0 && canScrollUp()) {
        const int r = rowAt(sh - 1);  // the row under the up arrow
        scrollToShow(std::max(r, 0));
    } else if (step > 0 && canScrollDown()) {
        const int r = rowAt(rows_->height() - sh);  // the row under the down arrow
        scrollToShow(r < 0 ? rowCount() - 1 : r);
    }
}

void ArrayMenu::setCurrent(int row, bool show) {
    if (row != current_) {
        current_ = row;
        rows_->update();
        if (row >= 0 && QAccessible::isActive()) {
            QAccessibleEvent focus(this, QAccessible::Focus);
            focus.setChild(row);
            QAccessible::updateAccessibility(&focus);
        }
    }
    if (show && row >= 0) scrollToShow(row);
}

void ArrayMenu::moveCurrent(int key) {
    const int n = rowCount();
    auto step = [&](int from, int dir) {
        const bool wrap = style()->styleHint(QStyle::SH_Menu_SelectionWrap, nullptr, this);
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

void ArrayMenu::keyPressEvent(QKeyEvent* e) {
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
            if (style()->styleHint(QStyle::SH_Menu_SpaceActivatesItem, nullptr, this)) {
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
            current_ >= 0 && accessKey(rowList_[static_cast<size_t>(current_)].item->caption()) == c;
        int count = 0, firstMatch = -1, afterCurrent = -1;
        for (int r = 0; r < rowCount(); ++r) {
            if (accessKey(rowList_[static_cast<size_t>(r)].item->caption()) != c) continue;
            ++count;
            if (firstMatch < 0) firstMatch = r;
            if (currentHasIt && r > current_ && afterCurrent < 0) afterCurrent = r;
        }
        if (count == 1) return choose(firstMatch);
        if (count > 1) return setCurrent(afterCurrent >= 0 ? afterCurrent : firstMatch, true);
    }
    QMenu::keyPressEvent(e);  // Esc, Left, Right, Alt: the menu's own
}

void ArrayMenu::choose(int row) {
    setCurrent(row, true);
    if (!selectable(row) || !rowList_[static_cast<size_t>(row)].item->enabled()) return;
    chosen_ = row;
    setActiveAction(holder_);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QMenu::keyPressEvent(&enter);
    chosen_ = -1;
}

void ArrayMenu::clicked(int row) {
    if (row < 0 || row >= rowCount()) return;
    const Row r = rowList_[static_cast<size_t>(row)];
    if (forms::MenuArray* a = entries_[r.entry].array)
        a->userClick(r.index);
    else
        r.item->userClick();
}

// --- assistive technology ---

// The menu as assistive technology sees it: a popup menu whose children are its rows
// (not the one widget that draws them), each a menu item with its caption, state and
// press action.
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

    const forms::MenuItem* item() const {
        return isValid() ? menu_->rowList_[static_cast<size_t>(row_)].item : nullptr;
    }
    QString text(QAccessible::Text t) const override {
        const forms::MenuItem* it = item();
        if (!it || it->isSeparator()) return {};
        const QString caption = qstr(it->caption());
        if (t == QAccessible::Name) {
            // What is drawn: the access-key marks go, "&&" is one "&", a shortcut stays out.
            QString name;
            for (qsizetype i = 0; i < caption.size() && caption[i] != u'\t'; ++i) {
                if (caption[i] == u'&' && ++i == caption.size()) break;
                name += caption[i];
            }
            return name;
        }
        if (t == QAccessible::Accelerator) {
            const char16_t key = accessKey(it->caption());
            return key ? QKeySequence(Qt::ALT | Qt::Key(key)).toString(QKeySequence::NativeText) : QString();
        }
        if (t == QAccessible::Help) return qstr(it->toolTip());
        return {};
    }
    QRect rect() const override {
        if (!isValid() || !menu_->isVisible()) return {};
        const int y = menu_->rowList_[static_cast<size_t>(row_)].y - menu_->offset_;
        const QPoint at = menu_->rows_->mapToGlobal(QPoint(0, y));
        return QRect(at, QSize(menu_->rows_->width(), menu_->rowHeight(row_))) &
               QRect(menu_->rows_->mapToGlobal(QPoint(0, 0)), menu_->rows_->size());
    }
    QAccessible::Role role() const override {
        const forms::MenuItem* it = item();
        return it && it->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        const forms::MenuItem* it = item();
        if (!it) {
            s.invalid = true;
            return s;
        }
        s.disabled = !it->enabled();
        s.focusable = true;
        s.checkable = it->checked();
        s.checked = it->checked();
        s.focused = s.selected = row_ == menu_->current_;
        s.invisible = !menu_->isVisible();
        s.offscreen = rect().isEmpty();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction() && isValid()) menu_->choose(row_);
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
    QAccessibleInterface* child(int row) const override {
        ArrayMenu* m = menu();
        if (row < 0 || row >= m->rowCount()) return nullptr;
        auto& ids = m->rowAccessibles_;
        if (ids.size() <= static_cast<size_t>(row)) ids.resize(static_cast<size_t>(row) + 1, 0);
        unsigned& id = ids[static_cast<size_t>(row)];
        if (!id) id = QAccessible::registerAccessibleInterface(new ArrayMenuRowAccessible(m, row));
        return QAccessible::accessibleInterface(id);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto& ids = menu()->rowAccessibles_;
        const auto it = std::find(ids.begin(), ids.end(),
                                  QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child)));
        return it == ids.end() ? -1 : static_cast<int>(it - ids.begin());
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        ArrayMenu* m = menu();
        const QPoint p = m->rows_->mapFromGlobal(QPoint(x, y));
        return m->rows_->rect().contains(p) ? child(m->rowAt(p.y())) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        return menu()->current_ >= 0 ? child(menu()->current_) : nullptr;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return menu()->title().remove(u'&');
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* arrayMenuAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String(ArrayMenu::staticMetaObject.className()))
        if (auto* m = qobject_cast<ArrayMenu*>(object)) return new ArrayMenuAccessible(m);
    return nullptr;
}

// --- the rows widget ---

void ArrayMenuRows::paintEvent(QPaintEvent* e) {
    ArrayMenu& m = menu_;
    m.ensureLayout();
    QPainter p(this);
    QStyle* style = m.style();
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
        style->drawControl(QStyle::CE_MenuItem, &opt, &p, &m);
    }
    // The scroll arrows over the rows, as QMenu draws them.
    auto scroller = [&](const QRect& rect, bool down) {
        QStyleOptionMenuItem opt;
        opt.initFrom(&m);
        opt.state = QStyle::State_Enabled | (down ? QStyle::State_DownArrow : QStyle::State_None);
        opt.checkType = QStyleOptionMenuItem::NotCheckable;
        opt.maxIconWidth = 0;
        opt.reservedShortcutWidth = 0;
        opt.rect = rect;
        opt.menuItemType = QStyleOptionMenuItem::Scroller;
        p.setClipRect(rect);
        style->drawControl(QStyle::CE_MenuScroller, &opt, &p, &m);
    };
    if (m.canScrollUp()) scroller(QRect(0, 0, width(), sh), false);
    if (m.canScrollDown()) scroller(QRect(0, height() - sh, width(), sh), true);
}

int ArrayMenuRows::arrowAt(int y) const {
    const int sh = menu_.scrollerHeight();
    return menu_.canScrollUp() && y < sh ? -1 : menu_.canScrollDown() && y >= height() - sh ? 1 : 0;
}

void ArrayMenuRows::mouseMoveEvent(QMouseEvent* e) {
    ArrayMenu& m = menu_;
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
    ArrayMenu& m = menu_;
    m.pressed_ = false;
    update();
    const int y = e->position().toPoint().y();
    const int r = arrowAt(y) ? -1 : m.rowAt(y);
    if (!m.selectable(r) || !m.rowList_[static_cast<size_t>(r)].item->enabled()) {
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
    ArrayMenu& m = menu_;
    m.offset_ = std::clamp(m.offset_, 0, std::max(0, m.contentHeight() - height()));
}

bool ArrayMenuRows::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(e);
        const int r = menu_.rowAt(help->pos().y());
        const QString tip = menu_.toolTipsVisible() && r >= 0
                                ? qstr(menu_.rowList_[static_cast<size_t>(r)].item->toolTip())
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
