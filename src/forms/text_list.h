// A list of texts kept end to end in one buffer, each read as a view by its index: long
// lists of short texts (a menu array's 32,767 favourites as read and as saved) without a
// string, and an allocation, each. A view stays valid until the list next changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace forms {

class TextList {
public:
    size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    std::u16string_view operator[](size_t i) const {
        const uint32_t at = i == 0 ? 0 : ends_[i - 1];
        return std::u16string_view(text_).substr(at, ends_[i] - at);
    }
    // Room for `count` more texts of `units` code units in all.
    void reserve(size_t count, size_t units) {
        ends_.reserve(ends_.size() + count);
        text_.reserve(text_.size() + units);
    }
    void push_back(std::u16string_view t) {
        if (t.size() > UINT32_MAX - text_.size()) throw std::length_error("a list of texts too long");
        text_.append(t);
        ends_.push_back(static_cast<uint32_t>(text_.size()));
    }
    void clear() {
        text_.clear();
        ends_.clear();
    }
    // The texts end to end, and where each ends in it: text i is the stretch from the end
    // of text i - 1 (0 for the first) to ends()[i].
    std::u16string_view text() const { return text_; }
    std::span<const uint32_t> ends() const { return ends_; }

    // The same texts in the same order.
    bool operator==(const TextList& o) const {
        // (Bytes compared at once: comparing char16_t texts goes unit by unit.)
        return ends_ == o.ends_ && text_.size() == o.text_.size() &&
               std::memcmp(text_.data(), o.text_.data(), text_.size() * sizeof(char16_t)) == 0;
    }

    // The list as texts of their own, and back.
    std::vector<std::u16string> strings() const {
        std::vector<std::u16string> out;
        out.reserve(size());
        for (size_t i = 0; i < size(); ++i) out.emplace_back((*this)[i]);
        return out;
    }
    // The texts that lie end to end in `text`, text i ending at ends[i], taken over as
    // they are (what lies past the last is dropped). std::invalid_argument unless the
    // ends rise and lie within the text.
    static TextList fromParts(std::u16string text, std::vector<uint32_t> ends) {
        uint32_t last = 0;
        for (const uint32_t e : ends) {
            if (e < last) throw std::invalid_argument("the ends of a list of texts go back");
            last = e;
        }
        if (last > text.size()) throw std::invalid_argument("the ends of a list of texts lie past it");
        text.resize(last);
        TextList list;
        list.text_ = std::move(text);
        list.ends_ = std::move(ends);
        return list;
    }
    static TextList of(const std::vector<std::u16string>& texts) {
        TextList list;
        size_t units = 0;
        for (const auto& t : texts) units += t.size();
        list.reserve(texts.size(), units);
        for (const auto& t : texts) list.push_back(t);
        return list;
    }

private:
    std::u16string text_;
    std::vector<uint32_t> ends_;
};

}  // namespace forms
