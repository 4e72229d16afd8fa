#include "favorites/favlist.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "color/colortext.h"

namespace favlist {

std::u16string KeyOf(int16_t n) {
    // Built in place: a save makes one for each of up to 32,767 favourites.
    if (n <= 0) return u"No." + DecText(static_cast<int64_t>(n));
    char16_t key[8] = {u'N', u'o', u'.'};
    size_t count = 0;
    for (int v = n; v > 0; v /= 10) ++count;
    size_t at = 3 + count;
    for (int v = n; v > 0; v /= 10) key[--at] = static_cast<char16_t>(u'0' + v % 10);
    return std::u16string(key, 3 + count);
}

bool LooksLikeRgb(std::u16string_view v) {
    if (v.size() < 3) return false;
    for (size_t i = 0; i < 3; ++i) {
        char16_t c = v[i];
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
        if (c != u"RGB"[i]) return false;
    }
    return true;
}

int KeyNumber(std::string_view folded) {
    if (folded.size() < 4 || folded.size() > 8 || folded.substr(0, 3) != "no." || folded[3] == '0') return 0;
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
        // written, and the texts never move as the file's numbers grow.
        if (byNumber_.capacity() == 0) byNumber_.reserve(static_cast<size_t>(kMaxFavorites));
        if (seen_.capacity() == 0) seen_.reserve(static_cast<size_t>(kMaxFavorites));
        seen_.resize(n, 0);
        byNumber_.resize(n);
    }
    if (seen_[n - 1]) return;  // of repeated keys the first counts
    seen_[n - 1] = 1;
    std::u16string v = forms::profile::TextOfBytes(value);
    // The value ends at its first NUL, as a NUL-terminated buffer would end it.
    if (const size_t nul = v.find(u'\0'); nul != std::u16string::npos) v.resize(nul);
    byNumber_[n - 1] = std::move(v);
}

std::vector<std::u16string> Gather::take() {
    // In place: the favourites move down over the texts that are none.
    size_t kept = 0;
    for (size_t i = 0; i < byNumber_.size(); ++i) {
        if (!seen_[i] || byNumber_[i].empty()) break;
        if (!LooksLikeRgb(byNumber_[i])) continue;
        if (kept != i) byNumber_[kept] = std::move(byNumber_[i]);
        ++kept;
    }
    byNumber_.resize(kept);
    seen_.clear();
    return std::move(byNumber_);
}

std::vector<std::u16string> Additions(const std::vector<std::u16string>& now,
                                      const std::vector<std::u16string>& before) {
    // Each text of `before` accounts for one equal text of `now`, in one pass over each
    // (a save of 32,767 favourites must not compare every pair). Where the two begin
    // alike, each text of that stretch accounts for its own twin, and the counting starts
    // after it: a file no other copy has touched takes no counting at all.
    size_t same = 0;
    while (same < now.size() && same < before.size() && now[same] == before[same]) ++same;
    std::unordered_map<std::u16string_view, size_t> rest;
    rest.reserve(before.size() - same);
    for (size_t i = same; i < before.size(); ++i) ++rest[before[i]];
    std::vector<std::u16string> out;
    for (size_t i = same; i < now.size(); ++i) {
        const std::u16string& v = now[i];
        if (auto it = rest.find(v); it != rest.end() && it->second > 0)
            --it->second;
        else
            out.push_back(v);
    }
    return out;
}

std::optional<std::vector<std::u16string>> ToSave(forms::profile::FileState loadedState,
                                                  const std::vector<std::u16string>& loaded,
                                                  std::vector<std::u16string> own,
                                                  forms::profile::FileState nowState,
                                                  const std::vector<std::u16string>& now) {
    using forms::profile::FileState;
    if (loadedState == FileState::Unreadable || nowState == FileState::Unreadable) return std::nullopt;
    std::vector<std::u16string> list = std::move(own);
    for (auto& v : Additions(now, loaded))
        if (list.size() < static_cast<size_t>(kMaxFavorites)) list.push_back(std::move(v));
    return list;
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
