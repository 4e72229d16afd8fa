// Profile (INI) files over the Win32 file calls, for the Windows program: the same
// reading and writing rules as the POSIX implementation in src/forms, with the texts
// in the file in the system's ANSI code page, as the platform's own profile functions
// keep them. Callers still pass and get UTF-8 (the forms layer's edge encoding); a
// character the code page lacks is written as the code page's default character.
// Every write replaces the file in one step: a temporary file beside it, flushed, then
// MoveFileExW with replace-existing and write-through.
#include <windows.h>
// The platform's own profile functions are macros of these names; ours are meant here.
#undef GetPrivateProfileString
#undef WritePrivateProfileString
#undef DeleteFile

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <unordered_map>

#include "forms/failure.h"
#include "forms/profile.h"

namespace forms::profile {

namespace {

// Declared ahead because WritePrivateProfileString calls it before its definition; the unnamed
// namespace further down is the same one as this.
void editAndWrite(const std::string& sectionUtf8, const std::string& keyUtf8, const std::string& valueUtf8,
                  const std::string& path);

using Keys = std::unordered_map<std::string, std::string>;
// Folded section name -> folded key name -> value; the first of repeated names counts.
using Parsed = std::unordered_map<std::string, Keys>;

// Number of CachedReads objects alive. Reads fill and use the cache only while it is above zero;
// outside such a scope each read parses the file again.
int cacheScopes = 0;
std::unordered_map<std::string, Parsed> cache;
// While set, writeAnsi stops after this many bytes and fails as if the disk were full.
std::optional<size_t> failAt;

// Never returns, so callers need no return after it. An `err` of 0 leaves the error number out,
// for refusals that come from our own checks and not from a system call.
[[noreturn]] void fileError(const std::string& what, const std::string& path, DWORD err = 0) {
    std::string msg = what + ": " + path;
    if (err != 0) msg += " (error " + std::to_string(err) + ")";
    fail(Failure::Kind::FileError, msg);
}

// Folds A to Z only; other bytes stay as they are. Parsed's names are stored folded, so every
// lookup must fold its name the same way.
std::string fold(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Must agree with fold(): reading finds names through fold(), editing through this, and both have
// to settle on the same line.
bool equalFold(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::string_view trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// At most `max` bytes of `s` (bytes in the ANSI code page), never ending on the lead
// byte of a double-byte character.
std::string cutAnsi(std::string_view s, size_t max) {
    if (s.size() <= max) return std::string(s);
    // Walks from the start, since a byte looked at alone does not tell whether it begins or ends a
    // character. With "a" and then a double-byte character, a `max` of 2 gives n = 1, then 1 + 2 >
    // 2 stops the walk and only "a" is kept.
    size_t n = 0;
    while (n < max) {
        const size_t len = IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(s[n])) ? 2 : 1;
        if (n + len > max) break;
        n += len;
    }
    return std::string(s.substr(0, n));
}

// `name` and `value` are views into the text given to classify(), so a Line is valid only while
// that text is unchanged.
struct Line {
    enum class Kind { Blank, Comment, Section, Key, Other };
    Kind kind = Kind::Other;
    std::string_view name, value;
};

// Text that is neither blank, comment, section nor key stays Other: parse() ignores it and
// editAndWrite keeps it in place.
Line classify(std::string_view text) {
    Line line;
    const std::string_view t = trim(text);
    if (t.empty()) {
        line.kind = Line::Kind::Blank;
    } else if (t.front() == ';') {
        line.kind = Line::Kind::Comment;
    } else if (t.front() == '[') {
        const size_t close = t.find(']', 1);
        line.kind = Line::Kind::Section;
        // The name ends at the first "]" and what follows is ignored: in "[a]b" close is 2, so one
        // character from position 1 gives "a". Without a "]" the rest of the line is the name.
        line.name = trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    } else if (const size_t eq = t.find('='); eq != std::string_view::npos) {
        // The first "=" divides the line, so "a=b=c" has the name "a" and the value "b=c".
        line.kind = Line::Kind::Key;
        line.name = trim(t.substr(0, eq));
        line.value = trim(t.substr(eq + 1));
    }
    return line;
}

// Calls visit(start, end, next) for each line: its text is [start, end) without the
// line end, and the next line starts at `next`. Stops early when visit returns false.
template <class F>
void forEachLine(std::string_view s, F&& visit) {
    // Skips a UTF-8 byte order mark, which would otherwise hide a "[" that opens the first line.
    size_t pos = (s.substr(0, 3) == "\xEF\xBB\xBF") ? 3 : 0;
    while (pos < s.size()) {
        size_t nl = s.find('\n', pos);
        const size_t next = nl == std::string_view::npos ? s.size() : nl + 1;
        size_t end = nl == std::string_view::npos ? s.size() : nl;
        // Only a "\r" right before the line end is dropped. "ab\r\ncd" gives (0, 2, 4) and then
        // (4, 6, 6): the last line needs no line end.
        if (end > pos && s[end - 1] == '\r') --end;
        if (!visit(pos, end, next)) return;
        pos = next;
    }
}

std::wstring wide(const std::string& s, UINT cp) {
    // The conversion call reports a length of zero as an error, so empty text is answered here.
    // Otherwise the first call measures and the second fills.
    if (s.empty()) return {};
    const int n = MultiByteToWideChar(cp, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(cp, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

std::string narrow(const std::wstring& w, UINT cp) {
    if (w.empty()) return {};
    // The two null arguments select the code page's own default character; CP_UTF8 accepts nothing
    // but null there.
    const int n =
        WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

std::string toAnsi(const std::string& utf8) { return narrow(wide(utf8, CP_UTF8), CP_ACP); }
std::string fromAnsi(const std::string& ansi) { return narrow(wide(ansi, CP_ACP), CP_UTF8); }
std::wstring widePath(const std::string& utf8) { return wide(utf8, CP_UTF8); }

enum class ReadResult { Ok, Missing, Failed };

// Missing and Failed are kept apart for editAndWrite: a missing file is started afresh, an
// unreadable one must be left alone. After Failed, `out` may hold part of the contents.
ReadResult readFile(const std::string& path, std::string& out) {
    out.clear();
    const HANDLE h = CreateFileW(widePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? ReadResult::Missing
                                                                      : ReadResult::Failed;
    }
    char buf[65536];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(h, buf, sizeof buf, &n, nullptr)) {
            CloseHandle(h);
            return ReadResult::Failed;
        }
        if (n == 0) break;
        out.append(buf, n);
    }
    CloseHandle(h);
    return ReadResult::Ok;
}

Parsed parse(std::string_view s) {
    Parsed parsed;
    // The section that takes keys, or null before the first section and inside a repeated one,
    // where keys are dropped. The pointer stays good while `parsed` grows, since an unordered_map
    // does not move its elements.
    Keys* current = nullptr;
    forEachLine(s, [&](size_t start, size_t end, size_t) {
        const Line line = classify(s.substr(start, end - start));
        if (line.kind == Line::Kind::Section) {
            auto [it, fresh] = parsed.try_emplace(fold(line.name));
            // A repeated section adds nothing: its first occurrence is the one read.
            current = fresh ? &it->second : nullptr;
        } else if (line.kind == Line::Kind::Key && current) {
            // try_emplace leaves an existing key alone, so the first of repeated keys counts.
            current->try_emplace(fold(line.name), std::string(line.value));
        }
        return true;
    });
    return parsed;
}

Parsed parseFile(const std::string& path) {
    std::string bytes;
    // A file that is missing or cannot be read gives no sections, so the reader's default is
    // returned rather than an error raised.
    if (readFile(path, bytes) != ReadResult::Ok) return {};
    return parse(bytes);
}

const char* defaultNewline() { return "\r\n"; }

// INVALID_FILE_ATTRIBUTES has all bits set and would pass for read-only without the first test.
bool isReadOnly(DWORD attrs) { return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_READONLY); }

// Writes `bytes` (already in the file's code page) to `path` in one step.
void writeAnsi(const std::string& path, std::string_view bytes) {
    // Dropped before anything can fail, so the next read parses the file again whether or not this
    // write succeeds.
    cache.erase(path);
    const std::wstring target = widePath(path);
    const DWORD attrs = GetFileAttributesW(target.c_str());
    if (attrs != INVALID_FILE_ATTRIBUTES) {
        if (attrs & FILE_ATTRIBUTE_DIRECTORY) fileError("not a regular file", path);
        if (isReadOnly(attrs)) fileError("the file is read-only", path);
    }

    std::wstring tmp;
    HANDLE h = INVALID_HANDLE_VALUE;
    // CREATE_NEW refuses a name already taken, so no existing file is overwritten. Only that
    // refusal moves on to the next number, from 0 to 100; other errors end the write at once.
    for (int attempt = 0; h == INVALID_HANDLE_VALUE; ++attempt) {
        tmp = target + L".tmp" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(attempt);
        h = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            const DWORD e = GetLastError();
            if ((e != ERROR_FILE_EXISTS && e != ERROR_ALREADY_EXISTS) || attempt >= 100)
                fileError("cannot create a file beside", path, e);
        }
    }
    // Does not return, as fileError throws the failure out. The error code comes in as an
    // argument, read before CloseHandle and DeleteFileW can change it.
    const auto abandon = [&](const char* what, DWORD err) {
        CloseHandle(h);
        DeleteFileW(tmp.c_str());
        fileError(what, path, err);
    };
    size_t limit = bytes.size();
    if (failAt && *failAt < limit) limit = *failAt;
    size_t done = 0;
    while (done < limit) {
        DWORD n = 0;
        // At most 1 MiB at a time, which keeps the count within a DWORD for contents of any size.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(limit - done, 1u << 20));
        if (!WriteFile(h, bytes.data() + done, chunk, &n, nullptr)) abandon("cannot write", GetLastError());
        done += n;
    }
    // A fault that is set fails every write, even one shorter than the fault's position; the
    // target is still untouched here.
    if (failAt) abandon("cannot write", ERROR_DISK_FULL);
    if (!FlushFileBuffers(h)) abandon("cannot flush", GetLastError());
    // abandon() is not used from here on, because it would close the handle a second time.
    if (!CloseHandle(h)) {
        const DWORD e = GetLastError();
        DeleteFileW(tmp.c_str());
        fileError("cannot write", path, e);
    }
    if (!MoveFileExW(tmp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD e = GetLastError();
        DeleteFileW(tmp.c_str());
        fileError("cannot replace", path, e);
    }
}

}  // namespace

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& def, size_t bufferSize, const std::string& path) {
    // `bufferSize` counts a terminating NUL, as the platform's function does: 1 gives an empty
    // text, and 0 returns before the file is read.
    if (bufferSize == 0) return {};
    Parsed local;
    const Parsed* parsed = &local;
    if (cacheScopes > 0) {
        auto it = cache.find(path);
        // A missing file is cached too, as an empty result, and is not looked for again until the
        // scope ends or the path is written or deleted through this module.
        if (it == cache.end()) it = cache.emplace(path, parseFile(path)).first;
        parsed = &it->second;
    } else {
        local = parseFile(path);
    }
    const std::string defAnsi = toAnsi(def);
    // A view into `defAnsi`, `local` or the cache, all of which outlive it.
    std::string_view value = defAnsi;
    if (auto s = parsed->find(fold(toAnsi(section))); s != parsed->end())
        if (auto k = s->second.find(fold(toAnsi(key))); k != s->second.end()) value = k->second;
    // The limit is in ANSI bytes; the UTF-8 returned can be longer.
    return fromAnsi(cutAnsi(value, bufferSize - 1));
}

void WritePrivateProfileString(const std::string& sectionUtf8, const std::string& keyUtf8,
                               const std::string& valueUtf8, const std::string& path) {
    const std::string& section = sectionUtf8;
    const std::string& key = keyUtf8;
    const std::string& value = valueUtf8;
    const auto breaksLine = [](std::string_view s) {
        return s.find_first_of("\r\n") != std::string_view::npos;
    };
    // Refuses what classify() would read back differently: a "]" would end the section's name
    // early, a "=" the key's, and a key starting with ";" or "[" would become a comment or a
    // section. The tests for empty names come first because front() needs a character.
    if (trim(section).empty() || trim(key).empty() || breaksLine(section) || breaksLine(key) ||
        breaksLine(value) || section.find(']') != std::string::npos || key.find('=') != std::string::npos ||
        trim(key).front() == ';' || trim(key).front() == '[')
        fail(Failure::Kind::InvalidCall, "a profile name or value that does not fit on one line");
    editAndWrite(section, key, value, path);
}

namespace {

void editAndWrite(const std::string& sectionUtf8, const std::string& keyUtf8, const std::string& valueUtf8,
                  const std::string& path) {
    const std::string section = toAnsi(sectionUtf8), key = toAnsi(keyUtf8), value = toAnsi(valueUtf8);
    std::string s;
    const ReadResult r = readFile(path, s);
    // A file that exists but cannot be read must not be replaced by a file that lacks
    // its contents.
    if (r == ReadResult::Failed) fileError("cannot read", path, GetLastError());

    // The file's first line end decides the style of added lines: in "a\r\nb" crlf is 1 and lf is
    // 2, so "\r\n" is used. A file without line ends gets the default.
    const size_t crlf = s.find("\r\n");
    const size_t lf = s.find('\n');
    const std::string nl = lf == std::string::npos
                               ? defaultNewline()
                               : (crlf != std::string::npos && crlf + 1 == lf ? "\r\n" : "\n");
    const std::string entry = key + "=" + value;

    bool inSection = false, sectionSeen = false, replaced = false;
    // Where a new key goes: after the section's last line that is not blank, so blank lines before
    // the next section stay there. Adding y=2 to [a] in "[a]\nx=1\n\n[b]\n" inserts at 8, right
    // after x=1.
    size_t insertAt = 0;
    forEachLine(s, [&](size_t start, size_t end, size_t next) {
        const Line line = classify(std::string_view(s).substr(start, end - start));
        if (line.kind == Line::Kind::Section) {
            if (inSection) return false;  // the first section of that name ends here
            if (equalFold(line.name, section)) {
                inSection = sectionSeen = true;
                insertAt = next;
            }
            return true;
        }
        if (!inSection) return true;
        if (line.kind == Line::Kind::Key && equalFold(line.name, key)) {
            // Changes the text being walked, so the walk must stop here: the positions and the
            // views in `line` no longer hold.
            s.replace(start, end - start, entry);
            replaced = true;
            return false;
        }
        if (line.kind != Line::Kind::Blank) insertAt = next;
        return true;
    });

    if (!replaced) {
        const bool unterminated = !s.empty() && s.back() != '\n';
        if (sectionSeen) {
            // If the insertion point is the end of a file whose last line has no line end, one is
            // added first, or the entry would join that line: "[a]\nx=1" would become "x=1y=2".
            std::string add = (insertAt == s.size() && unterminated ? nl : std::string()) + entry + nl;
            s.insert(insertAt, add);
        } else {
            if (unterminated) s += nl;
            s += "[" + section + "]" + nl + entry + nl;
        }
    }
    writeAnsi(path, s);
}

}  // namespace

// Unlike reading, a missing file is an error here.
void DeleteFile(const std::string& path) {
    cache.erase(path);
    const std::wstring w = widePath(path);
    const DWORD attrs = GetFileAttributesW(w.c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES) fileError("cannot find", path, GetLastError());
    if (attrs & FILE_ATTRIBUTE_DIRECTORY) fileError("not a file", path);
    if (isReadOnly(attrs)) fileError("the file is read-only", path);
    if (!DeleteFileW(w.c_str())) fileError("cannot remove", path, GetLastError());
}

void WriteWholeFile(const std::string& path, std::string_view contents) {
    // Replaces the whole contents without checking that they form a valid profile.
    writeAnsi(path, toAnsi(std::string(contents)));
}

CachedReads::CachedReads() { ++cacheScopes; }

CachedReads::~CachedReads() {
    // Scopes may nest; the cache is emptied when the last one ends, so a later scope sees changes
    // made by other programs.
    if (--cacheScopes == 0) cache.clear();
}

WriteFault::WriteFault(size_t failAtByte) { failAt = failAtByte; }

// Clears the fault and does not restore an earlier one, so two of these should not overlap.
WriteFault::~WriteFault() { failAt.reset(); }

}  // namespace forms::profile
