// The ini module over forms::profile. Paths are built as bytes from the program's
// folder, so a folder name that is not valid UTF-8 still reaches the right file.
#include "favorites/ini.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "forms/failure.h"
#include "forms/platform.h"
#include "forms/profile.h"
#include "forms/text.h"

namespace ini {

namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
constexpr const char* kNewline = "\r\n";
#else
constexpr char kSeparator = '/';
constexpr const char* kNewline = "\n";
#endif

// The profile functions' buffer: 255 bytes, one of them for the closing NUL.
constexpr size_t kBufferSize = 255;

std::string dirBytes() {
    std::string dir = forms::platform().settingsFolder();
    if (dir.empty()) dir = ".";
    if (dir.back() != kSeparator) dir += kSeparator;
    return dir;
}

std::string pathBytes() { return dirBytes() + "velmora.ini"; }

// Length of the valid UTF-8 sequence at `i`, 0 when the byte there starts none.
size_t sequenceAt(std::string_view b, size_t i) {
    const auto at = [&](size_t k) { return k < b.size() ? static_cast<unsigned char>(b[k]) : 0u; };
    const auto cont = [&](size_t k) { return k < b.size() && (at(k) & 0xC0) == 0x80; };
    const unsigned c = at(i);
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return cont(i + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!cont(i + 1) || !cont(i + 2)) return 0;
        if (c == 0xE0 && at(i + 1) < 0xA0) return 0;   // overlong
        if (c == 0xED && at(i + 1) >= 0xA0) return 0;  // a surrogate
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!cont(i + 1) || !cont(i + 2) || !cont(i + 3)) return 0;
        if (c == 0xF0 && at(i + 1) < 0x90) return 0;   // overlong
        if (c == 0xF4 && at(i + 1) >= 0x90) return 0;  // beyond U+10FFFF
        return 4;
    }
    return 0;
}

bool breaksLine(std::u16string_view s) { return s.find_first_of(u"\r\n") != std::u16string_view::npos; }

}  // namespace

std::string IniPathBytes() { return pathBytes(); }

std::u16string FromFileBytes(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    size_t run = 0;  // start of the valid run not yet converted
    for (size_t i = 0; i < bytes.size();) {
        const size_t len = sequenceAt(bytes, i);
        if (len > 0) {
            i += len;
            continue;
        }
        out += forms::fromUtf8(bytes.substr(run, i - run));
        out += static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(bytes[i]));
        run = ++i;
    }
    out += forms::fromUtf8(bytes.substr(run));
    return out;
}

std::string ToFileBytes(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t plain = 0;  // start of the run not yet converted
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            ++i;  // a pair: an ordinary character
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            out += forms::toUtf8(text.substr(plain, i - plain));
            out += static_cast<char>(c - 0xDC00);
            plain = i + 1;
        }
    }
    out += forms::toUtf8(text.substr(plain));
    return out;
}

std::u16string SectionValues::value(std::u16string_view key) const {
    std::string folded = ToFileBytes(key);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const auto it = values.find(folded);
    return it == values.end() ? std::u16string() : it->second;
}

SectionValues ValuesOf(forms::profile::FileState state,
                       const std::vector<std::pair<std::string, std::string>>& keys) {
    SectionValues out;
    out.state = state;
    for (const auto& [name, value] : keys) {
        std::u16string text = FromFileBytes(value);
        // The value ends at its first NUL, as a NUL-terminated buffer would end it.
        if (const size_t nul = text.find(u'\0'); nul != std::u16string::npos) text.resize(nul);
        out.values.emplace(name, std::move(text));
    }
    return out;
}

SectionValues ReadSection(const std::string& path, std::u16string_view section,
                          forms::profile::SectionReader::Keep keep) {
    const forms::profile::SectionFile file =
        forms::profile::ReadSectionFile(path, ToFileBytes(section), std::move(keep), kBufferSize - 1);
    return ValuesOf(file.state, file.keys);
}

SectionValues ReadSectionBytes(std::string_view bytes, std::u16string_view section,
                               forms::profile::SectionReader::Keep keep, size_t piece) {
    forms::profile::SectionReader reader(ToFileBytes(section), std::move(keep), kBufferSize - 1);
    if (piece == 0) piece = 1;
    for (size_t at = 0; at < bytes.size(); at += piece) reader.feed(bytes.substr(at, piece));
    reader.finish();
    return ValuesOf(forms::profile::FileState::Read, reader.keys());
}

std::u16string IniDir() { return forms::fromUtf8(dirBytes()); }

std::u16string IniPath() { return forms::fromUtf8(pathBytes()); }

std::u16string ReadIni(std::u16string_view section, std::u16string_view key) {
    const std::string value = forms::profile::GetPrivateProfileString(
        forms::toUtf8(section), forms::toUtf8(key), "", kBufferSize, pathBytes());
    std::u16string text = FromFileBytes(value);
    // The value ends at its first NUL, as a NUL-terminated buffer would end it.
    if (const size_t nul = text.find(u'\0'); nul != std::u16string::npos) text.resize(nul);
    return text;
}

void WriteIni(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
    forms::profile::WritePrivateProfileString(ToFileBytes(section), ToFileBytes(key), ToFileBytes(value),
                                              pathBytes());
}

void ReplaceIni(std::u16string_view section,
                const std::vector<std::pair<std::u16string, std::u16string>>& entries) {
    ReplaceIni(pathBytes(), section, entries);
}

std::string IniText(std::u16string_view section,
                    const std::vector<std::pair<std::u16string, std::u16string>>& entries) {
    // The checks of the single-key write: nothing may carry a line end into the file or
    // read back as something else.
    for (const auto& [key, value] : entries) {
        const std::u16string_view k = key;
        const size_t first = k.find_first_not_of(u" \t");
        if (first == std::u16string_view::npos || breaksLine(k) || breaksLine(value) ||
            k.find(u'=') != std::u16string_view::npos || k[first] == u';' || k[first] == u'[')
            forms::fail(forms::Failure::Kind::InvalidCall, "a favourite that does not fit on one line");
    }
    std::string contents = "[" + ToFileBytes(section) + "]" + kNewline;
    for (const auto& [key, value] : entries) {
        contents += ToFileBytes(key);
        contents += '=';
        contents += ToFileBytes(value);
        contents += kNewline;
    }
    return contents;
}

void ReplaceIni(const std::string& path, std::u16string_view section,
                const std::vector<std::pair<std::u16string, std::u16string>>& entries) {
    const std::string contents = IniText(section, entries);
    if (entries.empty()) {
        const std::string target = forms::profile::ResolveLinks(path);
        struct stat st {};
        if (::stat(target.c_str(), &st) != 0) {
            std::error_code ec;
            // Nothing to remove: no file, or a link to none (which stays).
            if (target != path ||
                std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::not_found)
                return;
        }
        // A link's file, and a file whose folder refuses its removal, are emptied.
        if (target != path || (S_ISREG(st.st_mode) && !forms::profile::FolderWritable(path)))
            forms::profile::WriteWholeFile(target, "");
        else
            forms::profile::DeleteFile(path);
        return;
    }
    forms::profile::WriteWholeFile(path, contents);
}

}  // namespace ini
