// Profile (INI) files over POSIX file calls. Reading parses the whole file into a map
// of sections and keys; writing edits the file's lines in memory and replaces the file
// in one step (temporary file beside it, then rename), so no failure can leave a
// half-written file behind.
#include "forms/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "forms/failure.h"

namespace forms::profile {

namespace {

using Keys = std::unordered_map<std::string, std::string>;
// Folded section name -> folded key name -> value; the first of repeated names counts.
using Parsed = std::unordered_map<std::string, Keys>;

int cacheScopes = 0;
std::unordered_map<std::string, Parsed> cache;
std::optional<size_t> failAt;

[[noreturn]] void fileError(const std::string& what, const std::string& path, int err = 0) {
    std::string msg = what + ": " + path;
    if (err != 0) msg += " (" + std::string(std::strerror(err)) + ")";
    fail(Failure::Kind::FileError, msg);
}

std::string fold(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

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

// At most `max` bytes of `s`, shortened so that the cut falls in front of a UTF-8 lead
// byte rather than inside a character.
std::string cutUtf8(std::string_view s, size_t max) {
    if (s.size() <= max) return std::string(s);
    size_t n = max;
    for (int back = 0; back < 3 && n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80; ++back) --n;
    return std::string(s.substr(0, n));
}

struct Line {
    enum class Kind { Blank, Comment, Section, Key, Other };
    Kind kind = Kind::Other;
    std::string_view name, value;
};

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
        line.name = trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    } else if (const size_t eq = t.find('='); eq != std::string_view::npos) {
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
    size_t pos = (s.substr(0, 3) == "\xEF\xBB\xBF") ? 3 : 0;
    while (pos < s.size()) {
        size_t nl = s.find('\n', pos);
        const size_t next = nl == std::string_view::npos ? s.size() : nl + 1;
        size_t end = nl == std::string_view::npos ? s.size() : nl;
        if (end > pos && s[end - 1] == '\r') --end;
        if (!visit(pos, end, next)) return;
        pos = next;
    }
}

enum class ReadResult { Ok, Missing, Failed };

ReadResult readFile(const std::string& path, std::string& out) {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing : ReadResult::Failed;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ReadResult::Failed;
    }
    out.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return ReadResult::Failed;
        }
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return ReadResult::Ok;
}

Parsed parse(std::string_view s) {
    Parsed parsed;
    Keys* current = nullptr;
    forEachLine(s, [&](size_t start, size_t end, size_t) {
        const Line line = classify(s.substr(start, end - start));
        if (line.kind == Line::Kind::Section) {
            auto [it, fresh] = parsed.try_emplace(fold(line.name));
            // A repeated section adds nothing: its first occurrence is the one read.
            current = fresh ? &it->second : nullptr;
        } else if (line.kind == Line::Kind::Key && current) {
            current->try_emplace(fold(line.name), std::string(line.value));
        }
        return true;
    });
    return parsed;
}

Parsed parseFile(const std::string& path) {
    std::string bytes;
    if (readFile(path, bytes) != ReadResult::Ok) return {};
    return parse(bytes);
}

const char* defaultNewline() {
#ifdef _WIN32
    return "\r\n";
#else
    return "\n";
#endif
}

// The folder part of a path: "." for a bare name, "/" for a file at the root.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Read-only: the caller may not write it, or it carries no write permission at all
// (which the superuser would otherwise ignore; the user's mark is honoured).
bool readOnly(const std::string& path, const struct stat& st) {
    return ::access(path.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0;
}

void checkFolderWritable(const std::string& path) {
    const std::string dir = folderOf(path);
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) fileError("cannot reach the folder", dir, errno);
    if (!S_ISDIR(st.st_mode)) fileError("not a folder", dir);
    if (readOnly(dir, st)) fileError("the folder is read-only", dir);
}

bool writeAll(int fd, std::string_view bytes, int& err) {
    size_t done = 0;
    size_t limit = bytes.size();
    if (failAt && *failAt < limit) limit = *failAt;
    while (done < limit) {
        const ssize_t n = ::write(fd, bytes.data() + done, limit - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (failAt) {
        err = ENOSPC;
        return false;
    }
    return true;
}

}  // namespace

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& def, size_t bufferSize, const std::string& path) {
    if (bufferSize == 0) return {};
    Parsed local;
    const Parsed* parsed = &local;
    if (cacheScopes > 0) {
        auto it = cache.find(path);
        if (it == cache.end()) it = cache.emplace(path, parseFile(path)).first;
        parsed = &it->second;
    } else {
        local = parseFile(path);
    }
    std::string_view value = def;
    if (auto s = parsed->find(fold(section)); s != parsed->end())
        if (auto k = s->second.find(fold(key)); k != s->second.end()) value = k->second;
    return cutUtf8(value, bufferSize - 1);
}

void WritePrivateProfileString(const std::string& section, const std::string& key, const std::string& value,
                               const std::string& path) {
    const auto breaksLine = [](std::string_view s) {
        return s.find_first_of("\r\n") != std::string_view::npos;
    };
    if (trim(section).empty() || trim(key).empty() || breaksLine(section) || breaksLine(key) ||
        breaksLine(value) || section.find(']') != std::string::npos || key.find('=') != std::string::npos ||
        trim(key).front() == ';' || trim(key).front() == '[')
        fail(Failure::Kind::InvalidCall, "a profile name or value that does not fit on one line");

    std::string s;
    const ReadResult r = readFile(path, s);
    // A file that exists but cannot be read must not be replaced by a file that lacks
    // its contents.
    if (r == ReadResult::Failed) fileError("cannot read", path, errno);

    const size_t crlf = s.find("\r\n");
    const size_t lf = s.find('\n');
    const std::string nl = lf == std::string::npos
                               ? defaultNewline()
                               : (crlf != std::string::npos && crlf + 1 == lf ? "\r\n" : "\n");
    const std::string entry = key + "=" + value;

    bool inSection = false, sectionSeen = false, replaced = false;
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
            std::string add = (insertAt == s.size() && unterminated ? nl : std::string()) + entry + nl;
            s.insert(insertAt, add);
        } else {
            if (unterminated) s += nl;
            s += "[" + section + "]" + nl + entry + nl;
        }
    }
    WriteWholeFile(path, s);
}

void DeleteFile(const std::string& path) {
    cache.erase(path);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) fileError("cannot find", path, errno);
    if (S_ISDIR(st.st_mode)) fileError("not a file", path);
    checkFolderWritable(path);
    if (!S_ISLNK(st.st_mode) && (st.st_mode & 0222) == 0) fileError("the file is read-only", path);
    if (::unlink(path.c_str()) != 0) fileError("cannot remove", path, errno);
}

void WriteWholeFile(const std::string& path, std::string_view contents) {
    cache.erase(path);

    // A symbolic link stays a link: the file it names is the one replaced.
    std::string target = path;
    struct stat lst {};
    if (::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }

    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists) {
        if (!S_ISREG(st.st_mode)) fileError("not a regular file", target);
        if (readOnly(target, st)) fileError("the file is read-only", target);
    } else if (errno != ENOENT) {
        fileError("cannot reach", target, errno);
    }
    checkFolderWritable(target);

    const mode_t mode = exists ? (st.st_mode & 07777) : 0666;
    std::string tmp;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        tmp = target + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && (errno != EEXIST || attempt >= 100))
            fileError("cannot create a file beside", target, errno);
    }
    const auto abandon = [&](const char* what, int err) {
        ::close(fd);
        ::unlink(tmp.c_str());
        fileError(what, target, err);
    };
    if (exists) {
        // Keep the old file's permissions and, where allowed, its owner.
        if (::fchmod(fd, mode) != 0) {
        }
        if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
        }
    }
    int err = 0;
    if (!writeAll(fd, contents, err)) abandon("cannot write", err);
    if (::fsync(fd) != 0) abandon("cannot flush", errno);
    if (::close(fd) != 0) {
        err = errno;
        ::unlink(tmp.c_str());
        fileError("cannot write", target, err);
    }
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        err = errno;
        ::unlink(tmp.c_str());
        fileError("cannot replace", target, err);
    }
    // Make the rename itself durable; a folder that cannot be flushed still holds the
    // new file.
    const std::string dir = folderOf(target);
    if (const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        if (::fsync(dfd) != 0) {
        }
        ::close(dfd);
    }
}

CachedReads::CachedReads() { ++cacheScopes; }

CachedReads::~CachedReads() {
    if (--cacheScopes == 0) cache.clear();
}

WriteFault::WriteFault(size_t failAtByte) { failAt = failAtByte; }

WriteFault::~WriteFault() { failAt.reset(); }

}  // namespace forms::profile
