// The ini module over forms::profile. Paths are built as bytes from the program's
// folder, so a folder name that is not valid UTF-8 still reaches the right file.
#include "favorites/ini.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "app/texts.h"
#include "forms/failure.h"
#include "forms/platform.h"
#include "forms/profile.h"

namespace ini {

namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
constexpr const char* kNewline = "\r\n";
#else
constexpr char kSeparator = '/';
constexpr const char* kNewline = "\n";
#endif

bool breaksLine(std::u16string_view s) {
    // (A plain scan: find_first_of would look each unit up in the set of two.)
    return std::any_of(s.begin(), s.end(), [](char16_t c) { return c == u'\r' || c == u'\n'; });
}

bool blank(std::u16string_view s) { return s.find_first_not_of(u" \t") == std::u16string_view::npos; }

void checkSection(std::u16string_view section) {
    if (blank(section) || breaksLine(section) || section.find(u']') != std::u16string_view::npos)
        forms::fail(forms::Failure::Kind::InvalidCall, "a section name that does not fit on one line");
}

void checkKey(std::u16string_view k) {
    const size_t first = k.find_first_not_of(u" \t");
    if (first == std::u16string_view::npos || breaksLine(k) || k.find(u'=') != std::u16string_view::npos ||
        k[first] == u';' || k[first] == u'[')
        forms::fail(forms::Failure::Kind::InvalidCall, "a favourite that does not fit on one line");
}

// `t` in the file's code page on the end of `contents`; plain ASCII, what favourites
// hold, goes in unit for unit, without a text between. Whether `t` holds a line end.
bool appendText(std::string& contents, std::u16string_view t) {
    const size_t at = contents.size();
    contents.resize(at + t.size());
    char* to = contents.data() + at;
    char16_t high = 0;
    bool lineEnd = false;
    for (size_t i = 0; i < t.size(); ++i) {
        const char16_t c = t[i];
        high |= c;
        lineEnd |= c == u'\r' || c == u'\n';
        to[i] = static_cast<char>(c);
    }
    if (high >= 0x80) {
        contents.resize(at);
        contents += forms::profile::BytesOfText(t);
    }
    return lineEnd;
}

// The units at the start of `t` that are plain ASCII and no line end, narrowed byte for
// byte into `to` (room for t.size() bytes): how many. Eight at a time where the processor
// has SSE2.
size_t narrowPlain(std::u16string_view t, char* to) {
    size_t i = 0;
    const size_t n = t.size();
#if defined(__SSE2__)
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80)), lf = _mm_set1_epi16('\n'),
                  cr = _mm_set1_epi16('\r'), zero = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data() + i));
        const __m128i plain = _mm_cmpeq_epi16(_mm_and_si128(v, high), zero);
        const __m128i ends = _mm_or_si128(_mm_cmpeq_epi16(v, lf), _mm_cmpeq_epi16(v, cr));
        if (_mm_movemask_epi8(_mm_andnot_si128(ends, plain)) != 0xFFFF) break;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to + i), _mm_packus_epi16(v, v));
    }
#endif
    for (; i < n && t[i] < 0x80 && t[i] != u'\n' && t[i] != u'\r'; ++i) to[i] = static_cast<char>(t[i]);
    return i;
}

std::string headerOf(std::u16string_view section) {
    return "[" + forms::profile::BytesOfText(section) + "]" + kNewline;
}

// The bytes of a settings file holding `section` with `entries` in order and nothing
// else. Failure(InvalidCall) for a name or value that would break the file's lines or
// read back as something else.
std::string iniText(std::u16string_view section,
                    const std::vector<std::pair<std::u16string, std::u16string>>& entries) {
    checkSection(section);
    for (const auto& [key, value] : entries) {
        checkKey(key);
        if (breaksLine(value))
            forms::fail(forms::Failure::Kind::InvalidCall, "a favourite that does not fit on one line");
    }
    std::string contents = headerOf(section);
    size_t size = contents.size();
    for (const auto& [key, value] : entries) size += key.size() + value.size() + 3;
    contents.reserve(size);
    for (const auto& [key, value] : entries) {
        appendText(contents, key);
        contents += '=';
        appendText(contents, value);
        contents += kNewline;
    }
    return contents;
}

// The file at `path` replaced by `contents`, or removed when it holds no entries.
void replaceWith(const std::string& path, const std::string& contents, bool noEntries,
                 const std::string& copyFolder) {
    if (noEntries) {
        using forms::profile::Entry;
        const std::string target = forms::profile::ResolveLinks(path);
        const Entry at = forms::profile::EntryAt(target);
        if (at == Entry::Missing || at == Entry::Unknown) {
            // Nothing to remove: no file, or a link to none (which stays).
            if (target != path || forms::profile::EntryAt(path, false) == Entry::Missing) return;
        }
        // A link's file, and a file whose folder refuses its removal, are emptied.
        if (target != path || (at == Entry::File && !forms::profile::FolderWritable(path)))
            forms::profile::WriteWholeFile(target, "", copyFolder);
        else
            forms::profile::DeleteFile(path);
        return;
    }
    forms::profile::WriteWholeFile(path, contents, copyFolder);
}

}  // namespace

forms::location::Names LocationNames() { return {kFileName, kUserFolderName, kAppId}; }

std::string IniPathBytes() {
    std::string dir = forms::platform().settingsFolder();
    if (dir.empty()) dir = ".";
    if (dir.back() != kSeparator) dir += kSeparator;
    return dir + kFileName;
}

forms::profile::FileState VisitSection(const std::string& path, std::u16string_view section,
                                       forms::profile::SectionReader::Visit visit) {
    return forms::profile::VisitSectionFile(path, forms::profile::BytesOfText(section), std::move(visit),
                                            kValueBytes);
}

std::string CopyFolder() { return forms::platform().rewriteCopyFolder(); }

void ReplaceIni(const std::string& path, std::u16string_view section,
                const std::vector<std::pair<std::u16string, std::u16string>>& entries,
                const std::string& copyFolder) {
    replaceWith(path, iniText(section, entries), entries.empty(), copyFolder);
}

void ReplaceNumbered(const std::string& path, std::u16string_view section, std::u16string_view keyStart,
                     const forms::TextList& values, const std::string& copyFolder) {
    checkSection(section);
    checkKey(keyStart);
    std::string key;
    appendText(key, keyStart);
    const std::string_view newline = kNewline;
    // The whole file built in one buffer, sized once for plain ASCII (grown only for a
    // value that is not), written through a cursor; the key's number is counted up in
    // decimal in place.
    std::string contents = headerOf(section);
    size_t at = contents.size();
    // Sized for keys with as many digits as the last one's (five for the favourites'
    // 32,767).
    size_t maxDigits = 1;
    for (size_t v = values.size(); v >= 10; v /= 10) ++maxDigits;
    const size_t perKey = key.size() + maxDigits + 1 + newline.size();
    contents.resize(at + values.size() * perKey + values.text().size());
    char number[24] = {'0'};
    size_t digits = 1;
    const auto countUp = [&] {
        size_t d = digits;
        while (d > 0 && number[d - 1] == '9') number[--d] = '0';
        if (d > 0) {
            ++number[d - 1];
        } else {
            std::copy_backward(number, number + digits, number + digits + 1);
            number[0] = '1';
            ++digits;
        }
    };
    for (size_t i = 0; i < values.size(); ++i) {
        const std::u16string_view v = values[i];
        countUp();
        // The room this entry needs as plain ASCII, its key's digits counted as they are.
        const size_t need = key.size() + digits + 1 + v.size() + newline.size();
        if (contents.size() - at < need) contents.resize(std::max(at + need, contents.size() * 2));
        char* to = contents.data() + at;
        std::memcpy(to, key.data(), key.size());
        to += key.size();
        std::memcpy(to, number, digits);
        to += digits;
        *to++ = '=';
        const size_t plain = narrowPlain(v, to);
        to += plain;
        at = static_cast<size_t>(to - contents.data());
        if (plain < v.size()) {
            // Not plain ASCII, or a line end: the value goes through the code page.
            if (breaksLine(v.substr(plain)))
                forms::fail(forms::Failure::Kind::InvalidCall, "a favourite that does not fit on one line");
            const std::string bytes = forms::profile::BytesOfText(v.substr(plain));
            if (contents.size() - at < bytes.size() + newline.size())
                contents.resize(std::max(at + bytes.size() + newline.size(), contents.size() * 2));
            std::memcpy(contents.data() + at, bytes.data(), bytes.size());
            at += bytes.size();
        }
        std::memcpy(contents.data() + at, newline.data(), newline.size());
        at += newline.size();
    }
    contents.resize(at);
    replaceWith(path, contents, values.empty(), copyFolder);
}

}  // namespace ini
