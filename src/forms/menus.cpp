// Menu items and menu-item arrays: captions, check marks, visibility, and arrays that
// grow and shrink at run time with each new item taking over item 0's properties.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

#include "forms/controls.h"

namespace forms {

namespace {

// Item names: the array's name and the index in brackets.
std::string ItemName(const std::string& array, int i) {
    std::string n;
    // The largest index is 32767, and "(32767)" takes 7 characters, so the 8 spare ones let the
    // name be built without growing again.
    n.reserve(array.size() + 8);
    n.append(array).append(1, '(').append(std::to_string(i)).append(1, ')');
    return n;
}

}  // namespace

// Listeners of the item itself hear first, then the array it belongs to; array_ is null for an
// item that stands alone.
void MenuItem::changed(Prop p) {
    notify(p);
    if (array_) array_->itemChanged(p);
}

// Setting the value an item already has returns before changed, so listeners hear of real changes
// only. The other setters keep the same rule.
void MenuItem::setCaption(std::u16string c) {
    if (caption_ == c) return;
    caption_ = std::move(c);
    changed(Prop::Caption);
}

void MenuItem::setChecked(bool c) {
    if (checked_ == c) return;
    checked_ = c;
    changed(Prop::Checked);
}

void MenuItem::setVisible(bool v) {
    if (visible_ == v) return;
    visible_ = v;
    changed(Prop::Visible);
}

void MenuItem::setEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    changed(Prop::Enabled);
}

void MenuItem::setToolTip(std::u16string t) {
    if (toolTip_ == t) return;
    toolTip_ = std::move(t);
    changed(Prop::ToolTip);
}

// The handler runs before the entries are handed back, so changes it makes to them show in this
// opening. A std::exception it throws ends in deliver as a beep, and the entries are returned all
// the same.
const std::vector<MenuItem::Entry>& MenuItem::userOpen() {
    if (onPopup && !Form::modalShown()) deliver([&] { onPopup(); });
    return entries;
}

void MenuItem::userClick() {
    if (!enabled_ || !visible_ || !onClick || Form::modalShown()) return;
    deliver([&] { onClick(); });
}

// Item 0 exists from the start and unload refuses it, so rows_ is never empty and madeFlags can
// read rows_[0] unchecked.
MenuArray::MenuArray() { rows_.push_back(placed(u"", kExists | kVisible | kEnabled)); }

MenuArray::~MenuArray() = default;

// False for a negative index, one past the end, and a gap left between loaded items.
bool MenuArray::exists(int i) const {
    return i >= 0 && i < size() && (rows_[static_cast<size_t>(i)].flags & kExists) != 0;
}

const MenuArray::Row& MenuArray::row(int i) const {
    if (!exists(i)) fail(Failure::Kind::InvalidCall, "no such menu item in " + name());
    return rows_[static_cast<size_t>(i)];
}

// Does not check the index: callers go through row(i) first or ask for item 0. The flag is tested
// before objects_ is touched because objects_ may be shorter than rows_.
MenuItem* MenuArray::object(int i) const {
    return (rows_[static_cast<size_t>(i)].flags & kObject) ? objects_[static_cast<size_t>(i)].get() : nullptr;
}

// Made on first use, even through a const array, hence the casts; later calls give the same
// object. A reference to it survives the growth of objects_, which moves only the pointers, and
// ends with unload.
MenuItem& MenuArray::objectFor(int i) const {
    const Row& r = row(i);
    if (MenuItem* o = object(i)) return *o;
    // The row's state moves into an object of its own, which keeps it from now on.
    auto item = std::make_unique<MenuItem>();
    // The fields are filled directly, not through the setters, so that moving the state raises no
    // notification.
    item->caption_.assign(text_, r.at, r.length);
    item->checked_ = (r.flags & kChecked) != 0;
    item->visible_ = (r.flags & kVisible) != 0;
    item->enabled_ = (r.flags & kEnabled) != 0;
    if (i > 0) item->setName(ItemName(name(), i));
    item->array_ = const_cast<MenuArray*>(this);
    auto& self = const_cast<MenuArray&>(*this);
    Row& mine = self.rows_[static_cast<size_t>(i)];
    // The row's stretch of text_ is given up here. Its length becomes 0 so that unload does not
    // count the same units as unused a second time.
    self.unused_ += mine.length;
    mine.length = 0;
    mine.flags |= kObject;
    if (objects_.size() <= static_cast<size_t>(i)) objects_.resize(static_cast<size_t>(i) + 1);
    objects_[static_cast<size_t>(i)] = std::move(item);
    return *objects_[static_cast<size_t>(i)];
}

MenuItem& MenuArray::operator[](int i) { return objectFor(i); }

const MenuItem& MenuArray::operator[](int i) const { return objectFor(i); }

// The view points into text_ or the object's own caption, so it must not be kept across a change
// to the array or the item.
std::u16string_view MenuArray::caption(int i) const {
    const Row& r = row(i);
    if (const MenuItem* o = object(i)) return o->caption_;
    return std::u16string_view(text_).substr(r.at, r.length);
}

bool MenuArray::state(int i, uint8_t bit) const {
    const Row& r = row(i);
    if (const MenuItem* o = object(i))
        return bit == kChecked ? o->checked_ : bit == kVisible ? o->visible_ : o->enabled_;
    return (r.flags & bit) != 0;
}

// `out` needs room for one index per row, gaps included. Hidden items add nothing to `longest`:
// with captions of 5, 9 (hidden) and 3 units the result is 2 items and a longest of 5.
int MenuArray::shownItems(int* out, size_t& longest) const {
    int n = 0;
    longest = 0;
    for (size_t i = 0; i < rows_.size(); ++i) {
        const Row& r = rows_[i];
        if (!(r.flags & kExists)) continue;
        size_t length = r.length;
        if (r.flags & kObject) {
            const MenuItem& o = *objects_[i];
            if (!o.visible_) continue;
            length = o.caption_.size();
        } else if (!(r.flags & kVisible)) {
            continue;
        }
        out[n++] = static_cast<int>(i);
        longest = std::max(longest, length);
    }
    return n;
}

// A row has no place for a tooltip, so an item without an object gives the shared empty string,
// which is static so that the reference stays valid.
const std::u16string& MenuArray::toolTip(int i) const {
    static const std::u16string none;
    row(i);
    if (const MenuItem* o = object(i)) return o->toolTip_;
    return none;
}

void MenuArray::setState(int i, uint8_t bit, bool on, Prop p) {
    row(i);
    // Once an object exists the row's flags are stale. Its setter does the comparing and
    // notifying, so nothing more is sent from here.
    if (MenuItem* o = object(i)) {
        if (bit == kChecked)
            o->setChecked(on);
        else if (bit == kVisible)
            o->setVisible(on);
        else
            o->setEnabled(on);
        return;
    }
    Row& r = rows_[static_cast<size_t>(i)];
    if (((r.flags & bit) != 0) == on) return;
    r.flags = static_cast<uint8_t>(on ? r.flags | bit : r.flags & ~bit);
    notify(p);
}

// Appends the caption and describes where it went; the caller must store the row. Offsets and
// lengths are 32-bit, hence the limit.
MenuArray::Row MenuArray::placed(std::u16string_view caption, uint8_t flags) {
    if (caption.size() > UINT32_MAX || text_.size() + caption.size() > UINT32_MAX)
        fail(Failure::Kind::InvalidCall, "menu captions too long in " + name());
    Row r;
    r.at = static_cast<uint32_t>(text_.size());
    r.length = static_cast<uint32_t>(caption.size());
    r.flags = flags;
    text_.append(caption);
    return r;
}

void MenuArray::setCaption(int i, std::u16string_view c) {
    row(i);
    if (MenuItem* o = object(i)) {
        o->setCaption(std::u16string(c));
        return;
    }
    if (caption(i) == c) return;
    // The new caption goes where the old one was when it fits, else after the others;
    // the text is packed again once most of it is left over (c may lie inside it).
    const std::u16string own(c);
    Row& r = rows_[static_cast<size_t>(i)];
    // Replacing 9 units by 4 keeps the same start, sets the length to 4 and adds 5 to unused_.
    if (own.size() <= r.length) {
        std::copy(own.begin(), own.end(), text_.begin() + r.at);
        unused_ += r.length - own.size();
        r.length = static_cast<uint32_t>(own.size());
    } else {
        unused_ += r.length;
        r = placed(own, r.flags);
        // Both limits must be passed: with 10000 units of text, 5001 unused ones cause packing and
        // 5000 do not. Each row is copied from the old text before its start is changed, and text_
        // is replaced last.
        if (unused_ > 4096 && unused_ > text_.size() / 2) {
            std::u16string packed;
            packed.reserve(text_.size() - unused_);
            for (Row& each : rows_) {
                const auto at = static_cast<uint32_t>(packed.size());
                packed.append(text_, each.at, each.length);
                each.at = at;
            }
            text_ = std::move(packed);
            unused_ = 0;
        }
    }
    notify(Prop::Caption);
}

void MenuArray::load(int i) { make(i, caption(0)); }

void MenuArray::load(int i, std::u16string_view caption) { make(i, caption); }

uint8_t MenuArray::madeFlags() const {
    uint8_t flags = kExists;
    if (const MenuItem* first = object(0))
        flags |= (first->checked_ ? kChecked : 0) | (first->visible_ ? kVisible : 0) |
                 (first->enabled_ ? kEnabled : 0);
    else
        flags |= rows_[0].flags & (kChecked | kVisible | kEnabled);
    return flags;
}

// ends[k] is where caption k stops and the next begins: "CutCopyPaste" with ends 3, 7, 12 gives
// captions of 3, 4 and 5 units. Every check comes before the first change, so a refused call
// leaves the array as it was.
void MenuArray::loadMany(int first, std::u16string_view captions, std::span<const uint32_t> ends) {
    if (ends.empty()) return;
    const auto count = static_cast<int64_t>(ends.size());
    // The sum is done in 64 bits, so a huge count cannot wrap past the limit.
    if (first < 1 || first + count - 1 > 32767 || ends.back() > captions.size())
        fail(Failure::Kind::InvalidCall, "cannot create menu items from " + std::to_string(first));
    for (int i = first; i < first + static_cast<int>(count); ++i)
        if (exists(i)) fail(Failure::Kind::InvalidCall, "cannot create menu item " + std::to_string(i));
    if (!std::is_sorted(ends.begin(), ends.end()))
        fail(Failure::Kind::InvalidCall, "menu captions out of order in " + name());
    if (text_.size() + ends.back() > UINT32_MAX)
        fail(Failure::Kind::InvalidCall, "menu captions too long in " + name());
    const uint8_t flags = madeFlags();
    // The captions go in with one copy (through a copy of their own when they lie in the
    // text itself), each row pointing at its stretch of it.
    const std::less<const char16_t*> before;
    // std::less orders pointers into unrelated buffers reliably, which a plain < does not promise.
    const bool inside = !text_.empty() && !before(captions.data(), text_.data()) &&
                        before(captions.data(), text_.data() + text_.size());
    const auto base = static_cast<uint32_t>(text_.size());
    if (inside)
        text_.append(std::u16string(captions.substr(0, ends.back())));
    else
        text_.append(captions.substr(0, ends.back()));
    const size_t last = static_cast<size_t>(first) + ends.size();
    if (rows_.size() < last) rows_.resize(last);
    uint32_t at = 0;
    for (size_t k = 0; k < ends.size(); ++k) {
        Row& r = rows_[static_cast<size_t>(first) + k];
        r.at = base + at;
        r.length = ends[k] - at;
        r.flags = flags;
        at = ends[k];
    }
    // One notification covers the whole batch.
    notify(Prop::Items);
}

void MenuArray::make(int i, std::u16string_view caption) {
    if (i < 1 || i > 32767 || exists(i))
        fail(Failure::Kind::InvalidCall, "cannot create menu item " + std::to_string(i));
    // Item 0's state, read once.
    const uint8_t flags = madeFlags();
    // A caption that lies in the text (item 0's) is copied before the text grows.
    const std::less<const char16_t*> before;
    const bool inside = !text_.empty() && !before(caption.data(), text_.data()) &&
                        before(caption.data(), text_.data() + text_.size());
    const std::u16string copy = inside ? std::u16string(caption) : std::u16string();
    const Row r = placed(inside ? std::u16string_view(copy) : caption, flags);
    if (i == size())
        rows_.push_back(r);  // the usual case: the next item at the end
    else {
        // Loading item 7 into an array of 3 rows makes 8; rows 3 to 6 are gaps that do not exist
        // until loaded.
        if (i > size()) rows_.resize(static_cast<size_t>(i) + 1);
        rows_[static_cast<size_t>(i)] = r;
    }
    notify(Prop::Items);
}

void MenuArray::unload(int i) {
    if (i < 1 || !exists(i))
        fail(Failure::Kind::InvalidCall, "cannot destroy menu item " + std::to_string(i));
    Row& r = rows_[static_cast<size_t>(i)];
    if (r.flags & kObject) objects_[static_cast<size_t>(i)].reset();
    unused_ += r.length;
    // The blank row no longer counts as existing, so the loop below can drop it with any gaps
    // before it. With items 0, 1, 2 and 5, unloading 5 leaves three rows, while unloading 1 leaves
    // a gap.
    r = Row{};
    while (rows_.size() > 1 && !(rows_.back().flags & kExists)) rows_.pop_back();
    if (objects_.size() > rows_.size()) objects_.resize(rows_.size());
    if (rows_.size() == 1) {
        // Only item 0 is left: the text holds its caption alone.
        if (!(rows_[0].flags & kObject)) {
            // The caption is a view into text_, so it is copied out in full before text_ is
            // replaced.
            text_ = std::u16string(caption(0));
            rows_[0].at = 0;
        } else {
            text_.clear();
        }
        unused_ = 0;
    }
    notify(Prop::Items);
}

void MenuArray::userClick(int i) {
    if (!exists(i) || !onClick || Form::modalShown()) return;
    if (!visible(i) || !enabled(i)) return;
    // Indexes stop at 32767, so the cast to int16_t loses nothing.
    deliver([&] { onClick(static_cast<int16_t>(i)); });
}

}  // namespace forms
