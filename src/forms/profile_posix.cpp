// The profile functions' file calls over POSIX (what is the same over them on every
// platform is in profile.cpp, the rules over the bytes in profile_rules.cpp). Reading
// never blocks on what is not a regular file; writing replaces the file in one step (an
// unnamed temporary file in the same folder, given a name only at the end and then
// renamed over the old one), so no failure can leave a half-written file behind. Only
// calls that emscripten's in-memory file system has too (flock and fsync among them).
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "forms/failure.h"
#include "forms/profile.h"
#include "forms/profile_io.h"
#include "forms/text.h"

namespace forms::profile {

namespace {

using io::fileError;
using io::folderOf;
using io::ReadResult;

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
        long err = 0;
        if (!io::writeAll(fd, contents, err)) abandon("cannot write", static_cast<int>(err));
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

namespace io {

const char* const kSeparators = "/";
const char kSeparator = '/';
const bool kDriveRoots = false;
const long kTooLarge = EFBIG;
const long kDiskFull = ENOSPC;

std::string reasonOf(long err) { return std::strerror(static_cast<int>(err)); }

ReadResult openForReading(const std::string& path, Handle& h, long& err) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return err == ENOENT || err == ENOTDIR ? ReadResult::Missing : ReadResult::Failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 0444) == 0 ||
        static_cast<uint64_t>(st.st_size) > kMaxFileBytes) {
        err = S_ISREG(st.st_mode) ? EACCES : EISDIR;
        ::close(fd);
        return ReadResult::Failed;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    h = fd;
    return ReadResult::Ok;
}

bool openForRewrite(const std::string& path, Handle& h, long& err) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        err = EISDIR;
        return false;
    }
    h = fd;
    return true;
}

namespace {

// A read or write, asked again while a signal interrupts it: its count, or -1 with the
// reason in `err`.
template <class Call>
long retried(Call call, long& err) {
    for (;;) {
        const ssize_t n = call();
        if (n >= 0) return static_cast<long>(n);
        if (errno != EINTR) {
            err = errno;
            return -1;
        }
    }
}

}  // namespace

long readSome(Handle h, char* buf, size_t n, long& err) {
    return retried([&] { return ::read(static_cast<int>(h), buf, n); }, err);
}

long writeSome(Handle h, const char* bytes, size_t n, long& err) {
    return retried([&] { return ::write(static_cast<int>(h), bytes, n); }, err);
}

bool rewind(Handle h) { return ::lseek(static_cast<int>(h), 0, SEEK_SET) == 0; }

bool cutAt(Handle h, uint64_t size, long& err) {
    if (::ftruncate(static_cast<int>(h), static_cast<off_t>(size)) == 0) return true;
    err = errno;
    return false;
}

bool flush(Handle h, long& err) {
    if (::fsync(static_cast<int>(h)) == 0) return true;
    err = errno;
    return false;
}

bool closeFile(Handle h, long& err) {
    if (::close(static_cast<int>(h)) == 0) return true;
    err = errno;
    return false;
}

// Linux's code page is UTF-8: the length of the valid UTF-8 sequence at `i`.
size_t characterAt(std::string_view b, size_t i) {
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

std::u16string decode(std::string_view bytes) { return forms::fromUtf8(bytes); }
std::string encode(std::u16string_view text) { return forms::toUtf8(text); }

// At most `max` bytes, shortened so that the cut falls in front of a UTF-8 lead byte
// rather than inside a character.
size_t fitBytes(std::string_view s, size_t max) {
    if (s.size() <= max) return s.size();
    size_t n = max;
    for (int back = 0; back < 3 && n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80; ++back) --n;
    return n;
}

void removeFile(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) fileError("cannot find", path, errno);
    if (S_ISDIR(st.st_mode)) fileError("not a file", path);
    checkFolderWritable(path);
    if (!S_ISLNK(st.st_mode) && (st.st_mode & 0222) == 0) fileError("the file is read-only", path);
    if (::unlink(path.c_str()) != 0) fileError("cannot remove", path, errno);
}

void makeFolders(const std::string& folder) {
    struct stat st {};
    if (folder.empty() || (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) return;
    const size_t slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0) makeFolders(folder.substr(0, slash));
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        fileError("cannot make the folder", folder, errno);
}

void removeQuietly(const std::string& path) { ::unlink(path.c_str()); }

void removeTemporaries(const std::string& target) {
    const std::string base = baseName(target);
    const int fd = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    if (DIR* d = ::fdopendir(fd)) {
        std::vector<std::string> stale;
        while (const dirent* e = ::readdir(d))
            if (isTemporaryOf(e->d_name, base, false)) stale.emplace_back(e->d_name);
        for (const auto& name : stale) ::unlinkat(::dirfd(d), name.c_str(), 0);
        ::closedir(d);
    } else {
        ::close(fd);
    }
}

void writeWhole(const std::string& path, std::string_view contents, const InPlace& inPlace) {
    // A symbolic link stays a link: the file it names is the one written.
    const std::string target = ResolveLinks(path);

    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists) {
        if (!S_ISREG(st.st_mode)) fileError("not a regular file", target);
        if (readOnly(target, st)) fileError("the file is read-only", target);
        if (!FolderWritable(target)) {
            // Only new files are refused here; the file itself takes the new contents.
            if (!inPlace) fileError("the folder is read-only", folderOf(target));
            inPlace(target, contents);
            return;
        }
    } else if (errno != ENOENT) {
        fileError("cannot reach", target, errno);
    }
    checkFolderWritable(target);
    replaceAtomically(target, contents, exists, st);
}

}  // namespace io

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
    if (io::refuseNewFiles()) return false;
    const std::string dir = folderOf(path);
    struct stat st {};
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && !readOnly(dir, st);
}

Entry EntryAt(const std::string& path, bool followLinks) {
    struct stat st {};
    if ((followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Entry::Missing : Entry::Unknown;
    return S_ISREG(st.st_mode) ? Entry::File : Entry::Other;
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

SaveLock::SaveLock(const std::string& path, int waitMs) {
    const std::string target = ResolveLinks(path);
    const int fd = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // Asked again every few milliseconds up to the limit, so that a copy stopped while it
    // holds the lock (a debugger, a hung disk) never freezes this one.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= until) {
            state_ = errno == EWOULDBLOCK ? State::Busy : State::Unlockable;
            ::close(fd);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    handle_ = fd;
    state_ = State::Held;
    // Under the lock no other save to this file is under way, so any of its temporary
    // files is what a killed save left.
    io::removeTemporaries(target);
}

SaveLock::~SaveLock() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));  // closing releases the lock
}

}  // namespace forms::profile
