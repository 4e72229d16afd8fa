#include "favorites/favlist.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "color/colortext.h"

namespace favlist {

std::u16string KeyOf(int16_t n) {
    // Built in place: a save makes one for each of up to 32,767 favourites.
    if (n <= 0) return u"No." + DecText(static_cast<int64_t>(n));
    static_assert(kKeyStart.size() == 3);
    char16_t key[8] = {kKeyStart[0], kKeyStart[1], kKeyStart[2]};
    size_t count = 0;
    for (int v = n; v > 0; v /= 10) ++count;
    size_t at = 3 + count;
    for (int v = n; v > 0; v /= 10) key[--at] = static_cast<char16_t>(u'0' + v % 10);
    return std::u16string(key, 3 + count);
}

bool LooksLikeRgb(std::u16string_view v) {
    // A unit with 0x20 added is 'r' only for 'R' and 'r' (and so for the others).
    return v.size() >= 3 && (v[0] | 0x20) == u'r' && (v[1] | 0x20) == u'g' && (v[2] | 0x20) == u'b';
}

int KeyNumber(std::string_view folded) {
    if (folded.size() < 4 || folded.size() > 8 || folded[0] != 'n' || folded[1] != 'o' || folded[2] != '.' ||
        folded[3] == '0')
        return 0;
    long n = 0;
    for (const char c : folded.substr(3)) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n <= kMaxFavorites ? static_cast<int>(n) : 0;
}

void Gather::add(std::string_view foldedName, std::string_view value) {
    const auto n = static_cast<size_t>(KeyNumber(foldedName));
    if (n == 0) return;
    if (n > seen_.size()) {
        // Room for every number at once: a large block is only address space until it is
        // written. The marks grow by doubling (a number past the last seen is not yet seen).
        if (byNumber_.capacity() == 0) byNumber_.reserve(static_cast<size_t>(kMaxFavorites));
        if (seen_.capacity() == 0) seen_.reserve(static_cast<size_t>(kMaxFavorites));
        const size_t grown = std::min(std::max(n, seen_.size() * 2), static_cast<size_t>(kMaxFavorites));
        seen_.resize(grown, 0);
        byNumber_.resize(grown);
    }
    if (seen_[n - 1]) return;  // of repeated keys the first counts
    seen_[n - 1] = 1;
    // Decoded straight onto the end of the one text (at most kMaxFavorites values of at
    // most ini::kValueBytes bytes each: far within its 32-bit places), which grows by
    // doubling; plain ASCII, what favourites hold, is widened in place.
    if (text_.size() - used_ < value.size())
        text_.resize(std::max({used_ + value.size(), text_.size() * 2, size_t{4096}}));
    const size_t at = used_;
    if (forms::profile::WidenPlain(value, text_.data() + at) == value.size()) {
        used_ += value.size();
    } else {
        const std::u16string t = forms::profile::TextOfBytes(value);
        if (text_.size() - used_ < t.size()) text_.resize(std::max(used_ + t.size(), text_.size() * 2));
        t.copy(text_.data() + at, t.size());
        used_ += t.size();
    }
    // The value ends at its first NUL, as a NUL-terminated buffer would end it (looked for
    // only where the bytes hold one: no other byte reads as a NUL).
    if (value.find('\0') != std::string_view::npos) {
        const auto from = text_.begin() + static_cast<std::ptrdiff_t>(at);
        used_ = at + static_cast<size_t>(
                         std::find(from, text_.begin() + static_cast<std::ptrdiff_t>(used_), u'\0') - from);
    }
    byNumber_[n - 1] = {static_cast<uint32_t>(at), static_cast<uint32_t>(used_ - at)};
}

TextList Gather::takeList() {
    // No.1, No.2, ... up to the first missing or empty one, those that look like the RGB
    // form, in that order. A file that holds them in that order and nothing else, as
    // every save writes it, already has them end to end in text_, which becomes the list.
    size_t count = 0, units = 0;
    bool asRead = true;
    for (; count < byNumber_.size() && seen_[count] && byNumber_[count].length > 0; ++count) {
        const Slot& s = byNumber_[count];
        asRead = asRead && s.at == units && LooksLikeRgb(std::u16string_view(text_.data() + s.at, s.length));
        units += s.length;
    }
    TextList list;
    if (asRead) {
        std::vector<uint32_t> ends(count);
        for (size_t i = 0; i < count; ++i) ends[i] = byNumber_[i].at + byNumber_[i].length;
        list = TextList::fromParts(std::move(text_), std::move(ends));
    } else {
        list.reserve(count, units);
        const std::u16string_view text(text_.data(), used_);
        for (size_t i = 0; i < count; ++i) {
            const std::u16string_view v = text.substr(byNumber_[i].at, byNumber_[i].length);
            if (LooksLikeRgb(v)) list.push_back(v);
        }
    }
    text_.clear();
    used_ = 0;
    byNumber_.clear();
    seen_.clear();
    return list;
}

TextList Additions(const TextList& now, const TextList& before) {
    // Each text of `before` accounts for one equal text of `now`, in one pass over each
    // (a save of 32,767 favourites must not compare every pair). Where the two begin
    // alike, each text of that stretch accounts for its own twin, and the counting starts
    // after it: a file no other copy has touched takes no counting at all.
    if (now == before) return {};
    size_t same = 0;
    while (same < now.size() && same < before.size() && now[same] == before[same]) ++same;
    std::unordered_map<std::u16string_view, size_t> rest;
    rest.reserve(before.size() - same);
    for (size_t i = same; i < before.size(); ++i) ++rest[before[i]];
    TextList out;
    for (size_t i = same; i < now.size(); ++i) {
        const std::u16string_view v = now[i];
        if (auto it = rest.find(v); it != rest.end() && it->second > 0)
            --it->second;
        else
            out.push_back(v);
    }
    return out;
}

std::vector<std::u16string> Additions(const std::vector<std::u16string>& now,
                                      const std::vector<std::u16string>& before) {
    return Additions(TextList::of(now), TextList::of(before)).strings();
}

std::optional<TextList> ToSave(forms::profile::FileState loadedState, const TextList& loaded, TextList own,
                               forms::profile::FileState nowState, const TextList& now) {
    using forms::profile::FileState;
    if (loadedState == FileState::Unreadable || nowState == FileState::Unreadable) return std::nullopt;
    TextList list = std::move(own);
    const TextList added = Additions(now, loaded);
    const size_t room =
        static_cast<size_t>(kMaxFavorites) - std::min(list.size(), static_cast<size_t>(kMaxFavorites));
    const size_t taken = std::min(added.size(), room);
    list.reserve(taken, taken == 0 ? 0 : added.ends()[taken - 1]);
    for (size_t i = 0; i < taken; ++i) list.push_back(added[i]);
    return list;
}

std::optional<std::vector<std::u16string>> ToSave(forms::profile::FileState loadedState,
                                                  const std::vector<std::u16string>& loaded,
                                                  std::vector<std::u16string> own,
                                                  forms::profile::FileState nowState,
                                                  const std::vector<std::u16string>& now) {
    const std::optional<TextList> list =
        ToSave(loadedState, TextList::of(loaded), TextList::of(own), nowState, TextList::of(now));
    if (!list) return std::nullopt;
    return list->strings();
}

std::vector<std::pair<std::u16string, std::u16string>> Entries(std::vector<std::u16string>&& list) {
    std::vector<std::pair<std::u16string, std::u16string>> entries;
    entries.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i)
        entries.emplace_back(KeyOf(static_cast<int16_t>(i + 1)), std::move(list[i]));
    list.clear();
    return entries;
}

std::vector<std::pair<std::u16string, std::u16string>> Entries(const std::vector<std::u16string>& list) {
    std::vector<std::pair<std::u16string, std::u16string>> entries;
    entries.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i)
        entries.emplace_back(KeyOf(static_cast<int16_t>(i + 1)), list[i]);
    return entries;
}

}  // namespace favlist
