// Profile (INI) files over POSIX file calls. Reading parses the whole file into a map
// of sections and keys, or streams one section past a SectionReader; writing edits the
// file's lines in memory and replaces the file in one step (an unnamed temporary file
// in the same folder, given a name only at the end and then renamed over the old one),
// so no failure can leave a half-written file behind.
#include "forms/profile.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
// line end (LF, CR LF or a lone CR), and the next line starts at `next`. Stops early
// when visit returns false.
template <class F>
void forEachLine(std::string_view s, F&& visit) {
    size_t pos = (s.substr(0, 3) == "\xEF\xBB\xBF") ? 3 : 0;
    while (pos < s.size()) {
        const size_t end = std::min(s.find_first_of("\r\n", pos), s.size());
        size_t next = end;
        if (next < s.size()) next += (s[next] == '\r' && next + 1 < s.size() && s[next + 1] == '\n') ? 2 : 1;
        if (!visit(pos, end, next)) return;
        pos = next;
    }
}

enum class ReadResult { Ok, Missing, Failed };

// Opens a file for reading without ever waiting (a FIFO with no writer would block an
// ordinary open for good), and keeps it open only when it is a regular file that may be
// read, by its permission bits too, and is not over the size limit.
ReadResult openForReading(const std::string& path, int& fd) {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing : ReadResult::Failed;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 0444) == 0 ||
        static_cast<uint64_t>(st.st_size) > kMaxFileBytes) {
        const int err = S_ISREG(st.st_mode) ? EACCES : EISDIR;
        ::close(fd);
        fd = -1;
        errno = err;
        return ReadResult::Failed;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return ReadResult::Ok;
}

// Reads the open file in pieces, each handed to `piece`; fails on a read error or when
// the file grows past the size limit while it is read.
template <class F>
bool readPieces(int fd, F&& piece) {
    char buf[65536];
    uint64_t total = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        total += static_cast<uint64_t>(n);
        if (total > kMaxFileBytes) {
            errno = EFBIG;
            return false;
        }
        piece(std::string_view(buf, static_cast<size_t>(n)));
    }
}

ReadResult readFile(const std::string& path, std::string& out) {
    out.clear();
    int fd = -1;
    const ReadResult r = openForReading(path, fd);
    if (r != ReadResult::Ok) return r;
    const bool ok = readPieces(fd, [&](std::string_view piece) { out.append(piece); });
    const int err = errno;
    ::close(fd);
    if (!ok) {
        out.clear();
        errno = err;
        return ReadResult::Failed;
    }
    return ReadResult::Ok;
}

Parsed parse(std::string_view s) {
    Parsed parsed;
    Keys* current = nullptr;
    forEachLine(s, [&](size_t start, size_t end, size_t) {
        // As the streaming reader does: a line's bytes beyond its limit are passed over.
        const Line line = classify(s.substr(start, std::min(end - start, SectionReader::kMaxLineBytes)));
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

// Writes all of `bytes`; the WriteFault seam stops a faultable write where it says.
bool writeAll(int fd, std::string_view bytes, int& err, bool faultable = true) {
    size_t done = 0;
    size_t limit = bytes.size();
    const bool fault = faultable && failAt.has_value();
    if (fault && *failAt < limit) limit = *failAt;
    while (done < limit) {
        const ssize_t n = ::write(fd, bytes.data() + done, limit - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (fault) {
        err = ENOSPC;
        return false;
    }
    return true;
}

std::string baseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The temporary files of a save to `target`: its name, ".tmp", a process id, "-" and a
// number.
bool isTemporaryOf(std::string_view name, std::string_view base) {
    if (name.size() <= base.size() + 4 || name.substr(0, base.size()) != base) return false;
    name.remove_prefix(base.size());
    if (name.substr(0, 4) != ".tmp") return false;
    name.remove_prefix(4);
    const size_t dash = name.find('-');
    const auto digits = [](std::string_view d) {
        return !d.empty() && std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return dash != std::string_view::npos && digits(name.substr(0, dash)) && digits(name.substr(dash + 1));
}

// Rewrites an existing file in place, for a folder that refuses new files: the new bytes
// over the old from the start, then the length cut. When that fails the old bytes are
// written back, so the file ends as it was.
void rewriteInPlace(const std::string& target, std::string_view contents) {
    std::string old;
    if (readFile(target, old) != ReadResult::Ok) fileError("cannot read", target, errno);
    const int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) fileError("cannot open", target, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        fileError("not a regular file", target);
    }
    int err = 0;
    const bool ok = writeAll(fd, contents, err) &&
                    ::ftruncate(fd, static_cast<off_t>(contents.size())) == 0 && ::fsync(fd) == 0;
    if (!ok) {
        if (err == 0) err = errno;
        int ignored = 0;
        if (::lseek(fd, 0, SEEK_SET) == 0 && writeAll(fd, old, ignored, false) &&
            ::ftruncate(fd, static_cast<off_t>(old.size())) == 0 && ::fsync(fd) == 0) {
        }
        ::close(fd);
        fileError("cannot write", target, err);
    }
    if (::close(fd) != 0) fileError("cannot write", target, errno);
}

// Makes the temporary file for an atomic save in `dir`: unnamed when the file system
// allows it (a kill then leaves nothing behind), else under a fresh temporary name.
// `named` is empty for an unnamed file.
int createTemporary(const std::string& dir, const std::string& target, mode_t mode, std::string& named) {
    named.clear();
#ifdef O_TMPFILE
    const int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd >= 0) return fd;
#endif
    for (int attempt = 0;; ++attempt) {
        named = target + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        const int nfd = ::open(named.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (nfd >= 0) return nfd;
        if (errno != EEXIST || attempt >= 100) fileError("cannot create a file beside", target, errno);
    }
}

// Gives the unnamed temporary file `fd` a temporary name beside `target` (in `named`);
// false when the system cannot (no /proc), the caller then starts again with a named one.
bool nameTemporary(int fd, const std::string& target, std::string& named) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        named = target + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, named.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        if (errno != EEXIST) break;
    }
    named.clear();
    return false;
}

void replaceAtomically(const std::string& target, std::string_view contents, bool exists,
                       const struct stat& st) {
    const mode_t mode = exists ? (st.st_mode & 07777) : 0666;
    const std::string dir = folderOf(target);
    for (bool allowUnnamed = true;; allowUnnamed = false) {
        std::string tmp;
        int fd = -1;
        if (allowUnnamed) {
            fd = createTemporary(dir, target, mode, tmp);
        } else {
            // The unnamed file could not be named: a named one from the start.
            for (int attempt = 0; fd < 0; ++attempt) {
                tmp = target + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
                fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
                if (fd < 0 && (errno != EEXIST || attempt >= 100))
                    fileError("cannot create a file beside", target, errno);
            }
        }
        const auto abandon = [&](const char* what, int err) {
            ::close(fd);
            if (!tmp.empty()) ::unlink(tmp.c_str());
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
        if (tmp.empty() && !nameTemporary(fd, target, tmp)) {
            ::close(fd);
            continue;
        }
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
        break;
    }
    // Make the rename itself durable; a folder that cannot be flushed still holds the
    // new file.
    if (const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        if (::fsync(dfd) != 0) {
        }
        ::close(dfd);
    }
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

    // A symbolic link stays a link: the file it names is the one written.
    const std::string target = ResolveLinks(path);
    cache.erase(target);

    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists) {
        if (!S_ISREG(st.st_mode)) fileError("not a regular file", target);
        if (readOnly(target, st)) fileError("the file is read-only", target);
        if (!FolderWritable(target)) {
            // Only new files are refused here; the file itself takes the new contents.
            rewriteInPlace(target, contents);
            return;
        }
    } else if (errno != ENOENT) {
        fileError("cannot reach", target, errno);
    }
    checkFolderWritable(target);
    replaceAtomically(target, contents, exists, st);
}

std::string ResolveLinks(const std::string& path) {
    std::string current = path;
    // As many links in a row as the system itself follows; a longer chain (or a loop) is
    // left as it is, and writing it then fails.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat lst {};
        if (::lstat(current.c_str(), &lst) != 0 || !S_ISLNK(lst.st_mode)) return current;
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(current.c_str(), buf, sizeof buf - 1);
        if (n <= 0) return current;
        std::string to(buf, static_cast<size_t>(n));
        if (to.front() != '/') {
            const size_t slash = current.rfind('/');
            if (slash != std::string::npos) to = current.substr(0, slash + 1) + to;
        }
        current = to;
    }
    return current;
}

bool FolderWritable(const std::string& path) {
    const std::string dir = folderOf(path);
    struct stat st {};
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && !readOnly(dir, st);
}

SectionReader::SectionReader(std::string_view section, Keep keep, size_t valueMax)
    : section_(section), keep_(std::move(keep)), valueMax_(valueMax) {}

void SectionReader::feed(std::string_view bytes) {
    for (size_t pos = 0; pos < bytes.size();) {
        if (afterCr_) {
            afterCr_ = false;
            if (bytes[pos] == '\n') {
                ++pos;
                continue;
            }
        }
        const size_t end = std::min(bytes.find_first_of("\r\n", pos), bytes.size());
        const size_t room = kMaxLineBytes > line_.size() ? kMaxLineBytes - line_.size() : 0;
        line_.append(bytes.substr(pos, std::min(end - pos, room)));
        if (end == bytes.size()) return;
        afterCr_ = bytes[end] == '\r';
        endLine();
        pos = end + 1;
    }
}

void SectionReader::finish() {
    if (!line_.empty()) endLine();
}

void SectionReader::endLine() {
    std::string_view text = line_;
    if (first_) {
        first_ = false;
        if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    }
    if (!sectionDone_) {
        const Line line = classify(text);
        if (line.kind == Line::Kind::Section) {
            // Only the first section of that name is read; it ends at the next section.
            if (inSection_)
                sectionDone_ = true;
            else
                inSection_ = equalFold(line.name, section_);
            inSection_ = inSection_ && !sectionDone_;
        } else if (inSection_ && line.kind == Line::Kind::Key) {
            std::string name = fold(line.name);
            if (keep_(name) && seen_.insert(name).second)
                keys_.emplace_back(std::move(name), cutUtf8(line.value, valueMax_));
        }
    }
    line_.clear();
}

SectionFile ReadSectionFile(const std::string& path, std::string_view section, SectionReader::Keep keep,
                            size_t valueMax) {
    SectionFile out;
    int fd = -1;
    const ReadResult r = openForReading(path, fd);
    if (r != ReadResult::Ok) {
        out.state = r == ReadResult::Missing ? FileState::Missing : FileState::Unreadable;
        return out;
    }
    SectionReader reader(section, std::move(keep), valueMax);
    const bool ok = readPieces(fd, [&](std::string_view piece) { reader.feed(piece); });
    ::close(fd);
    if (!ok) {
        out.state = FileState::Unreadable;
        return out;
    }
    reader.finish();
    out.state = FileState::Read;
    out.keys = reader.keys();
    return out;
}

SaveLock::SaveLock(const std::string& path) {
    const std::string target = ResolveLinks(path);
    const std::string dir = folderOf(target);
    fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        ::close(fd_);
        fd_ = -1;
        return;
    }
    // Under the lock no other save to this file is under way, so any of its temporary
    // files is what a killed save left.
    const std::string base = baseName(target);
    if (DIR* d = ::fdopendir(::dup(fd_))) {
        std::vector<std::string> stale;
        while (const dirent* e = ::readdir(d))
            if (isTemporaryOf(e->d_name, base)) stale.emplace_back(e->d_name);
        ::closedir(d);
        for (const auto& name : stale) ::unlinkat(fd_, name.c_str(), 0);
    }
}

SaveLock::~SaveLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

CachedReads::CachedReads() { ++cacheScopes; }

CachedReads::~CachedReads() {
    if (--cacheScopes == 0) cache.clear();
}

WriteFault::WriteFault(size_t failAtByte) { failAt = failAtByte; }

WriteFault::~WriteFault() { failAt.reset(); }

}  // namespace forms::profile
