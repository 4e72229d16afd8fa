// A reference reader of the settings file for tests and fuzz targets: the reading rules
// written again, plainly and apart from the program's streaming reader, over the whole
// file held in memory, so that the two can be compared. Linux's form of the file (UTF-8
// characters); only the lone-byte text of the values is the program's own.
#pragma once

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "forms/profile.h"

namespace reference {

inline std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

inline std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The file's lines, ended by LF, CR LF or a lone CR, each cut to the reader's longest
// line; the first without a UTF-8 byte order mark.
inline std::vector<std::string_view> lines(std::string_view file) {
    std::vector<std::string_view> out;
    size_t at = 0;
    while (at < file.size()) {
        size_t end = at;
        while (end < file.size() && file[end] != '\n' && file[end] != '\r') ++end;
        out.push_back(file.substr(at, std::min(end - at, forms::profile::SectionReader::kMaxLineBytes)));
        if (end + 1 < file.size() && file[end] == '\r' && file[end + 1] == '\n') ++end;
        at = end + 1;
    }
    if (!out.empty() && out[0].substr(0, 3) == "\xEF\xBB\xBF") out[0].remove_prefix(3);
    return out;
}

// At most `max` bytes of `s`, never ending inside a UTF-8 character.
inline std::string_view cut(std::string_view s, size_t max) {
    if (s.size() <= max) return s;
    size_t n = max;
    for (int back = 0; back < 3 && n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80; ++back) --n;
    return s.substr(0, n);
}

// The keys of the first section named `section` (any letter case) by their names in
// lower case: of repeated keys the first, its value trimmed and cut to `valueMax` bytes.
inline std::map<std::string, std::string> section(std::string_view file, std::string_view name,
                                                  size_t valueMax) {
    std::map<std::string, std::string> keys;
    enum { Before, In, After } where = Before;
    for (const std::string_view raw : lines(file)) {
        const std::string_view line = trimmed(raw);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            if (where == In) break;
            const size_t close = line.find(']', 1);
            const std::string_view title =
                trimmed(line.substr(1, close == std::string_view::npos ? close : close - 1));
            if (lower(title) == lower(name)) where = In;
            continue;
        }
        const size_t eq = line.find('=');
        if (where != In || eq == std::string_view::npos) continue;
        keys.emplace(lower(trimmed(line.substr(0, eq))),
                     std::string(cut(trimmed(line.substr(eq + 1)), valueMax)));
    }
    return keys;
}

// What the favourites load must take from the file: the value of each key No.n in turn
// (a value ends at a NUL), up to the first missing or empty one, where its first three
// characters read RGB in any letter case.
inline std::vector<std::u16string> favourites(std::string_view file) {
    const std::map<std::string, std::string> keys = section(file, "Favorites", 254);
    std::vector<std::u16string> out;
    for (int n = 1; n <= 32767; ++n) {
        const auto it = keys.find("no." + std::to_string(n));
        if (it == keys.end()) break;
        std::u16string v = forms::profile::TextOfBytes(it->second);
        if (const size_t nul = v.find(u'\0'); nul != std::u16string::npos) v.resize(nul);
        if (v.empty()) break;
        std::u16string head = v.substr(0, 3);
        for (char16_t& c : head)
            if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
        if (head == u"RGB") out.push_back(v);
    }
    return out;
}

}  // namespace reference
