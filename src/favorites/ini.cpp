// The ini module over forms::profile. Paths are built as bytes from the program's
// folder, so a folder name that is not valid UTF-8 still reaches the right file.
#include "favorites/ini.h"

#include <algorithm>

#include "app/texts.h"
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

std::string pathBytes() { return dirBytes() + kFileName; }

bool breaksLine(std::u16string_view s) {
    // (A plain scan: find_first_of would look each unit up in the set of two.)
    return std::any_of(s.begin(), s.end(), [](char16_t c) { return c == u'\r' || c == u'\n'; });
}

}  // namespace

forms::location::Names LocationNames() { return {kFileName, kUserFolderName, kAppId}; }

std::string IniPathBytes() { return pathBytes(); }

std::u16string FromFileBytes(std::string_view bytes) { return forms::profile::TextOfBytes(bytes); }

std::string ToFileBytes(std::u16string_view text) { return forms::profile::BytesOfText(text); }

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
    out.values.reserve(keys.size());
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

forms::profile::FileState VisitSection(const std::string& path, std::u16string_view section,
                                       forms::profile::SectionReader::Visit visit) {
    return forms::profile::VisitSectionFile(path, ToFileBytes(section), std::move(visit), kBufferSize - 1);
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
    // One key through the section reader: the file's bytes kept as they are, on Windows
    // too, where the single-key profile function would give them as UTF-8.
    const std::string folded = ToFileBytes(key);
    const auto same = [&](std::string_view name) {
        if (name.size() != folded.size()) return false;
        for (size_t i = 0; i < name.size(); ++i) {
            char c = folded[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != name[i]) return false;
        }
        return true;
    };
    return ReadSection(pathBytes(), section, same).value(key);
}

void WriteIni(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
    // The single-key write takes the file's bytes on Linux (so a value's odd bytes
    // survive) and UTF-8 texts on Windows, which it turns into the ANSI code page.
#ifdef _WIN32
    const auto text = [](std::u16string_view t) { return forms::toUtf8(t); };
#else
    const auto text = [](std::u16string_view t) { return ToFileBytes(t); };
#endif
    forms::profile::WritePrivateProfileString(text(section), text(key), text(value), pathBytes());
}

void ReplaceIni(std::u16string_view section,
                const std::vector<std::pair<std::u16string, std::u16string>>& entries) {
    ReplaceIni(pathBytes(), section, entries, CopyFolder());
}

std::string CopyFolder() { return forms::platform().rewriteCopyFolder(); }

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
    size_t size = contents.size();
    for (const auto& [key, value] : entries) size += key.size() + value.size() + 3;
    contents.reserve(size);
    // Plain ASCII, what favourites hold, goes in unit for unit, without a text between.
    const auto append = [&contents](std::u16string_view t) {
        if (std::all_of(t.begin(), t.end(), [](char16_t c) { return c < 0x80; })) {
            const size_t at = contents.size();
            contents.resize(at + t.size());
            std::transform(t.begin(), t.end(), contents.begin() + static_cast<std::ptrdiff_t>(at),
                           [](char16_t c) { return static_cast<char>(c); });
        } else {
            contents += ToFileBytes(t);
        }
    };
    for (const auto& [key, value] : entries) {
        append(key);
        contents += '=';
        append(value);
        contents += kNewline;
    }
    return contents;
}

void ReplaceIni(const std::string& path, std::u16string_view section,
                const std::vector<std::pair<std::u16string, std::u16string>>& entries,
                const std::string& copyFolder) {
    const std::string contents = IniText(section, entries);
    if (entries.empty()) {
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

}  // namespace ini
