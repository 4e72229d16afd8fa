// The ini module over forms::profile. Paths are built as bytes from the program's
// folder, so a folder name that is not valid UTF-8 still reaches the right file.
#include "favorites/ini.h"

#include <algorithm>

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

// The bytes of a settings file holding `section` with `entries` in order and nothing
// else. Failure(InvalidCall) for a name or value that would break the file's lines or
// read back as something else.
std::string iniText(std::u16string_view section,
                    const std::vector<std::pair<std::u16string, std::u16string>>& entries) {
    if (blank(section) || breaksLine(section) || section.find(u']') != std::u16string_view::npos)
        forms::fail(forms::Failure::Kind::InvalidCall, "a section name that does not fit on one line");
    for (const auto& [key, value] : entries) {
        const std::u16string_view k = key;
        const size_t first = k.find_first_not_of(u" \t");
        if (first == std::u16string_view::npos || breaksLine(k) || breaksLine(value) ||
            k.find(u'=') != std::u16string_view::npos || k[first] == u';' || k[first] == u'[')
            forms::fail(forms::Failure::Kind::InvalidCall, "a favourite that does not fit on one line");
    }
    std::string contents = "[" + forms::profile::BytesOfText(section) + "]" + kNewline;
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
            contents += forms::profile::BytesOfText(t);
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
    const std::string contents = iniText(section, entries);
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
