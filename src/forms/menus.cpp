// Menu items and menu-item arrays: captions, check marks, visibility, and arrays that
// grow and shrink at run time with each new item taking over item 0's properties.
#include <mutex>

#include "forms/controls.h"

namespace forms {

namespace {

// Menu items in blocks: a new one takes the place a destroyed one left, or the next
// place of the last block. The blocks live as long as the process (an item may be
// destroyed as late as the process ends). Sanitizer builds use the ordinary allocation,
// which they watch.
class ItemBlocks {
public:
    void* take() {
        const std::lock_guard<std::mutex> lock(m_);
        if (free_) {
            Place* p = free_;
            free_ = p->next;
            return p;
        }
        if (left_ == 0) {
            next_ = new Place[kPerBlock];
            left_ = kPerBlock;
        }
        --left_;
        return next_++;
    }
    void give(void* p) {
        const std::lock_guard<std::mutex> lock(m_);
        auto* place = static_cast<Place*>(p);
        place->next = free_;
        free_ = place;
    }

private:
    union Place {
        Place* next;
        alignas(MenuItem) unsigned char bytes[sizeof(MenuItem)];
    };
    static constexpr size_t kPerBlock = 256;
    std::mutex m_;
    Place* free_ = nullptr;
    Place* next_ = nullptr;
    size_t left_ = 0;
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

ItemBlocks& itemBlocks() {
    static ItemBlocks* blocks = new ItemBlocks;
    return *blocks;
}

}  // namespace

void* MenuItem::operator new(std::size_t size) {
    if (!kPooled || size != sizeof(MenuItem)) return ::operator new(size);
    return itemBlocks().take();
}

void MenuItem::operator delete(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (!kPooled || size != sizeof(MenuItem)) {
        ::operator delete(p);
        return;
    }
    itemBlocks().give(p);
}

void MenuItem::setCaption(std::u16string c) { assignProp(caption_, std::move(c), Prop::Caption); }

void MenuItem::setChecked(bool c) { assignProp(checked_, c, Prop::Checked); }

void MenuItem::setVisible(bool v) { assignProp(visible_, v, Prop::Visible); }

void MenuItem::setEnabled(bool e) { assignProp(enabled_, e, Prop::Enabled); }

void MenuItem::setToolTip(std::u16string t) { assignProp(toolTip_, std::move(t), Prop::ToolTip); }

const std::vector<MenuItem::Entry>& MenuItem::userOpen() {
    if (onPopup && !Form::modalShown()) deliver([&] { onPopup(); });
    return entries;
}

void MenuItem::userClick() {
    if (!enabled_ || !visible_ || !onClick || Form::modalShown()) return;
    deliver([&] { onClick(); });
}

MenuArray::MenuArray() { items_.push_back(std::make_unique<MenuItem>()); }

bool MenuArray::exists(int i) const {
    return i >= 0 && i < size() && items_[static_cast<size_t>(i)] != nullptr;
}

MenuItem& MenuArray::operator[](int i) {
    if (!exists(i)) fail(Failure::Kind::InvalidCall, "no such menu item in " + name());
    return *items_[static_cast<size_t>(i)];
}

const MenuItem& MenuArray::operator[](int i) const {
    if (!exists(i)) fail(Failure::Kind::InvalidCall, "no such menu item in " + name());
    return *items_[static_cast<size_t>(i)];
}

void MenuArray::load(int i) { make(i, nullptr); }

void MenuArray::load(int i, std::u16string caption) { make(i, &caption); }

void MenuArray::make(int i, std::u16string* caption) {
    if (i < 1 || i > 32767 || exists(i))
        fail(Failure::Kind::InvalidCall, "cannot create menu item " + std::to_string(i));
    if (i >= size()) items_.resize(static_cast<size_t>(i) + 1);
    auto item = std::make_unique<MenuItem>();
    const MenuItem& first = *items_[0];
    if (caption)
        item->caption_ = std::move(*caption);  // (a conditional expression would copy it)
    else
        item->caption_ = first.caption_;
    item->checked_ = first.checked_;
    item->visible_ = first.visible_;
    item->enabled_ = first.enabled_;
    // The array's name and the index in brackets, built in place (a start-up makes
    // thousands of them).
    char digits[8];
    size_t n = 0;
    for (int v = i; v > 0; v /= 10) digits[n++] = static_cast<char>('0' + v % 10);
    std::string itemName;
    itemName.reserve(name().size() + n + 2);
    itemName.append(name()).append(1, '(');
    while (n > 0) itemName.append(1, digits[--n]);
    itemName.append(1, ')');
    item->setName(std::move(itemName));
    items_[static_cast<size_t>(i)] = std::move(item);
    notify(Prop::Items);
}

void MenuArray::unload(int i) {
    if (i < 1 || !exists(i))
        fail(Failure::Kind::InvalidCall, "cannot destroy menu item " + std::to_string(i));
    items_[static_cast<size_t>(i)].reset();
    while (items_.size() > 1 && !items_.back()) items_.pop_back();
    notify(Prop::Items);
}

void MenuArray::userClick(int i) {
    if (!exists(i) || !onClick || Form::modalShown()) return;
    const MenuItem& item = *items_[static_cast<size_t>(i)];
    if (!item.visible() || !item.enabled()) return;
    deliver([&] { onClick(static_cast<int16_t>(i)); });
}

}  // namespace forms
