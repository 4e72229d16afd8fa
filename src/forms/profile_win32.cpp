// The profile functions' file calls over Win32, for the Windows program (what is the same
// over them on every platform is in profile.cpp, the rules over the bytes in
// profile_rules.cpp). Texts in the file are in the system's ANSI code page, as the
// platform's own profile functions keep them; paths are UTF-8 and reach the wide file
// calls.
//
// Every write replaces the file in one step: a temporary file beside it, marked for
// deletion while it is written (so a kill leaves nothing), flushed, then MoveFileExW with
// replace-existing and write-through. A folder that refuses new files gets an existing,
// writable file rewritten in place instead, put back as it was when that fails. A file
// with the read-only attribute is read-only. Symbolic links (rare on Windows) are
// followed to the file they name while it exists; a dangling one is replaced.
#include <windows.h>
// The platform's own DeleteFile is a macro of that name; ours is meant here.
#undef DeleteFile

#include <algorithm>
#include <string>
#include <vector>

#include "forms/failure.h"
#include "forms/profile.h"
#include "forms/profile_io.h"

namespace forms::profile {

namespace {

using io::fileError;
using io::folderOf;
using io::ReadResult;

std::wstring wide(std::string_view s, UINT cp) {
    if (s.empty()) return {};
    const int n = MultiByteToWideChar(cp, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(cp, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

std::string narrow(std::wstring_view w, UINT cp) {
    if (w.empty()) return {};
    const int n =
        WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

std::wstring widePath(const std::string& utf8) { return wide(utf8, CP_UTF8); }

std::string utf8Path(std::wstring_view w) { return narrow(w, CP_UTF8); }

bool isReadOnly(DWORD attrs) { return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_READONLY); }

bool missing(DWORD err) { return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND; }

// Marks an open file for deletion when its last handle closes, or takes the mark back.
bool markForDeletion(HANDLE h, bool on) {
    // Its one member is named like a macro of windows.h: set it by position.
    FILE_DISPOSITION_INFO info{static_cast<BOOLEAN>(on ? TRUE : FALSE)};
    return SetFileInformationByHandle(h, FileDispositionInfo, &info, sizeof info) != 0;
}

std::wstring temporaryName(const std::wstring& target, int attempt) {
    return target + L".tmp" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(attempt);
}

// Makes the temporary file beside `target`; INVALID_HANDLE_VALUE with `err` when the
// folder refuses it.
HANDLE createTemporary(const std::wstring& target, std::wstring& tmp, DWORD& err) {
    for (int attempt = 0; attempt <= 100; ++attempt) {
        tmp = temporaryName(target, attempt);
        const HANDLE h = CreateFileW(tmp.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                     nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) return h;
        err = GetLastError();
        if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) break;
    }
    return INVALID_HANDLE_VALUE;
}

void replaceAtomically(const std::string& targetUtf8, std::string_view contents) {
    const std::wstring target = widePath(targetUtf8);
    std::wstring tmp;
    DWORD err = 0;
    const HANDLE h = createTemporary(target, tmp, err);
    if (h == INVALID_HANDLE_VALUE)
        fileError("cannot create a file beside", targetUtf8, static_cast<long>(err));
    // Until it is complete the file goes when its handle does, a kill included; a system
    // that cannot mark it leaves it to the next save's clean-up (SaveLock).
    const bool marked = markForDeletion(h, true);
    const auto abandon = [&](const char* what, DWORD e) {
        if (!marked) markForDeletion(h, true);
        CloseHandle(h);
        DeleteFileW(tmp.c_str());
        fileError(what, targetUtf8, static_cast<long>(e));
    };
    long werr = 0;
    if (!io::writeAll(reinterpret_cast<io::Handle>(h), contents, werr))
        abandon("cannot write", static_cast<DWORD>(werr));
    if (!FlushFileBuffers(h)) abandon("cannot flush", GetLastError());
    if (marked && !markForDeletion(h, false)) abandon("cannot keep", GetLastError());
    if (!CloseHandle(h)) {
        err = GetLastError();
        DeleteFileW(tmp.c_str());
        fileError("cannot write", targetUtf8, static_cast<long>(err));
    }
    if (!MoveFileExW(tmp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        err = GetLastError();
        DeleteFileW(tmp.c_str());
        fileError("cannot replace", targetUtf8, static_cast<long>(err));
    }
}

// The name of the mutex that serialises saves to `target`: its full path, upper-cased
// as Windows compares names, hashed into the name.
std::wstring lockName(const std::string& target) {
    const std::wstring w = widePath(target);
    std::wstring full(MAX_PATH, L'\0');
    DWORD n = GetFullPathNameW(w.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n >= full.size()) {
        full.resize(n);
        n = GetFullPathNameW(w.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    }
    full.resize(n < full.size() ? n : 0);
    if (full.empty()) full = w;
    CharUpperBuffW(full.data(), static_cast<DWORD>(full.size()));
    uint64_t hash = 1469598103934665603ull;  // FNV-1a
    for (const wchar_t c : full) {
        hash ^= static_cast<uint16_t>(c);
        hash *= 1099511628211ull;
    }
    wchar_t hex[17];
    for (int i = 15; i >= 0; --i, hash >>= 4) hex[i] = L"0123456789abcdef"[hash & 15];
    hex[16] = L'\0';
    return std::wstring(L"Local\\velmora-save-") + hex;
}

}  // namespace

namespace io {

const char* const kSeparators = "\\/";
const char kSeparator = '\\';
const bool kDriveRoots = true;
const long kTooLarge = ERROR_FILE_TOO_LARGE;
const long kDiskFull = ERROR_DISK_FULL;

std::string reasonOf(long err) { return "error " + std::to_string(err); }

namespace {

HANDLE handleOf(Handle h) { return reinterpret_cast<HANDLE>(h); }

// Keeps the system's reason of the call that just failed; false, for that call's caller.
bool failed(long& err) {
    err = static_cast<long>(GetLastError());
    return false;
}

}  // namespace

// Only a regular file on a disk (not a folder, a pipe or a device) within the size
// limit is kept open.
ReadResult openForReading(const std::string& path, Handle& out, long& err) {
    const HANDLE h = CreateFileW(widePath(path).c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        err = static_cast<long>(e);
        return missing(e) ? ReadResult::Missing : ReadResult::Failed;
    }
    LARGE_INTEGER size{};
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !GetFileSizeEx(h, &size) ||
        static_cast<uint64_t>(size.QuadPart) > kMaxFileBytes) {
        err = ERROR_ACCESS_DENIED;
        CloseHandle(h);
        return ReadResult::Failed;
    }
    out = reinterpret_cast<Handle>(h);
    return ReadResult::Ok;
}

bool openForRewrite(const std::string& path, Handle& out, long& err) {
    const HANDLE h = CreateFileW(widePath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
    if (h == INVALID_HANDLE_VALUE) return failed(err);
    out = reinterpret_cast<Handle>(h);
    return true;
}

long readSome(Handle h, char* buf, size_t n, long& err) {
    DWORD got = 0;
    if (!ReadFile(handleOf(h), buf, static_cast<DWORD>(std::min<size_t>(n, 1u << 20)), &got, nullptr)) {
        failed(err);
        return -1;
    }
    return static_cast<long>(got);
}

long writeSome(Handle h, const char* bytes, size_t n, long& err) {
    DWORD put = 0;
    if (!WriteFile(handleOf(h), bytes, static_cast<DWORD>(std::min<size_t>(n, 1u << 20)), &put, nullptr)) {
        failed(err);
        return -1;
    }
    return static_cast<long>(put);
}

bool rewind(Handle h) {
    LARGE_INTEGER zero{};
    return SetFilePointerEx(handleOf(h), zero, nullptr, FILE_BEGIN) != 0;
}

bool cutAt(Handle h, uint64_t size, long& err) {
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(size);
    if (SetFilePointerEx(handleOf(h), at, nullptr, FILE_BEGIN) && SetEndOfFile(handleOf(h))) return true;
    return failed(err);
}

bool flush(Handle h, long& err) { return FlushFileBuffers(handleOf(h)) || failed(err); }

bool closeFile(Handle h, long& err) { return CloseHandle(handleOf(h)) || failed(err); }

size_t characterAt(std::string_view bytes, size_t i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) return 1;  // every ANSI code page holds ASCII as it is
    // One character of the code page, taken only when it turns back into the same bytes.
    const size_t len = IsDBCSLeadByteEx(CP_ACP, b) && i + 1 < bytes.size() ? 2 : 1;
    wchar_t w[2];
    const int n =
        MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data() + i, static_cast<int>(len), w, 2);
    if (n <= 0) return 0;
    char back[8];
    BOOL lossy = FALSE;
    const int m = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w, n, back, sizeof back, nullptr, &lossy);
    return !lossy && m == static_cast<int>(len) && std::string_view(back, len) == bytes.substr(i, len) ? len
                                                                                                       : 0;
}

std::u16string decode(std::string_view bytes) {
    const std::wstring w = wide(bytes, CP_ACP);
    return std::u16string(w.begin(), w.end());
}

std::string encode(std::u16string_view text) {
    return narrow(std::wstring_view(reinterpret_cast<const wchar_t*>(text.data()), text.size()), CP_ACP);
}

// Never ends on the lead byte of a double-byte character.
size_t fitBytes(std::string_view s, size_t max) {
    if (s.size() <= max) return s.size();
    size_t n = 0;
    while (n < max) {
        const size_t len = IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(s[n])) ? 2 : 1;
        if (n + len > max) break;
        n += len;
    }
    return n;
}

void removeFile(const std::string& path) {
    const std::wstring w = widePath(path);
    const DWORD attrs = GetFileAttributesW(w.c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES) fileError("cannot find", path, static_cast<long>(GetLastError()));
    if (attrs & FILE_ATTRIBUTE_DIRECTORY) fileError("not a file", path);
    if (isReadOnly(attrs)) fileError("the file is read-only", path);
    if (!DeleteFileW(w.c_str())) fileError("cannot remove", path, static_cast<long>(GetLastError()));
}

void makeFolders(const std::string& folder) {
    const std::wstring w = widePath(folder);
    const DWORD attrs = GetFileAttributesW(w.c_str());
    if (folder.empty() || (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY))) return;
    const size_t slash = folder.find_last_of("\\/");
    if (slash != std::string::npos && slash > 0 && !(slash == 2 && folder[1] == ':'))
        makeFolders(folder.substr(0, slash));
    if (!CreateDirectoryW(w.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        fileError("cannot make the folder", folder, static_cast<long>(GetLastError()));
}

void removeQuietly(const std::string& path) { DeleteFileW(widePath(path).c_str()); }

void removeTemporaries(const std::string& target) {
    const std::string dir = folderOf(target), base = baseName(target);
    WIN32_FIND_DATAW found{};
    const std::wstring prefix =
        dir.back() == '\\' || dir.back() == '/' ? widePath(dir) : widePath(dir) + L"\\";
    const HANDLE f = FindFirstFileW((prefix + widePath(base) + L".tmp*").c_str(), &found);
    if (f == INVALID_HANDLE_VALUE) return;
    std::vector<std::wstring> stale;
    do {
        if (isTemporaryOf(utf8Path(found.cFileName), base, true))
            stale.emplace_back(prefix + found.cFileName);
    } while (FindNextFileW(f, &found));
    FindClose(f);
    for (const auto& name : stale) DeleteFileW(name.c_str());
}

void writeWhole(const std::string& path, std::string_view contents, const InPlace& inPlace) {
    // A symbolic link stays a link: the file it names is the one written.
    const std::string target = ResolveLinks(path);
    const DWORD attrs = GetFileAttributesW(widePath(target).c_str());
    if (attrs != INVALID_FILE_ATTRIBUTES) {
        if (attrs & FILE_ATTRIBUTE_DIRECTORY) fileError("not a regular file", target);
        if (isReadOnly(attrs)) fileError("the file is read-only", target);
        if (!FolderWritable(target)) {
            // Only new files are refused here; the file itself takes the new contents.
            if (!inPlace) fileError("the folder refuses new files", folderOf(target));
            inPlace(target, contents);
            return;
        }
    } else if (const DWORD e = GetLastError(); !missing(e)) {
        fileError("cannot reach", target, static_cast<long>(e));
    }
    replaceAtomically(target, contents);
}

}  // namespace io

std::string ResolveLinks(const std::string& path) {
    const std::wstring w = widePath(path);
    const DWORD attrs = GetFileAttributesW(w.c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES || !(attrs & FILE_ATTRIBUTE_REPARSE_POINT)) return path;
    // The system follows the links on opening; the handle then names the final file.
    const HANDLE h = CreateFileW(w.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return path;
    std::wstring final(MAX_PATH, L'\0');
    DWORD n =
        GetFinalPathNameByHandleW(h, final.data(), static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED);
    if (n >= final.size()) {
        final.resize(n);
        n = GetFinalPathNameByHandleW(h, final.data(), static_cast<DWORD>(final.size()),
                                      FILE_NAME_NORMALIZED);
    }
    CloseHandle(h);
    if (n == 0 || n >= final.size()) return path;
    final.resize(n);
    if (final.rfind(L"\\\\?\\UNC\\", 0) == 0)
        final = L"\\\\" + final.substr(8);
    else if (final.rfind(L"\\\\?\\", 0) == 0)
        final = final.substr(4);
    return utf8Path(final);
}

bool FolderWritable(const std::string& path) {
    if (io::refuseNewFiles()) return false;
    // Windows gives folders no read-only mark that refuses new files: try making one. The
    // probe goes with its handle, a kill included.
    const std::wstring dir = widePath(folderOf(path));
    const DWORD attrs = GetFileAttributesW(dir.c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES || !(attrs & FILE_ATTRIBUTE_DIRECTORY)) return false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring probe = temporaryName(widePath(path), attempt);
        const HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
            return true;
        }
        const DWORD e = GetLastError();
        if (e != ERROR_FILE_EXISTS && e != ERROR_ALREADY_EXISTS) return false;
    }
    return false;
}

Entry EntryAt(const std::string& path, bool followLinks) {
    const std::wstring w = widePath(path);
    if (!followLinks) {
        const DWORD attrs = GetFileAttributesW(w.c_str());
        if (attrs == INVALID_FILE_ATTRIBUTES)
            return missing(GetLastError()) ? Entry::Missing : Entry::Unknown;
        return (attrs & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ? Entry::Other
                                                                                   : Entry::File;
    }
    const HANDLE h = CreateFileW(w.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return missing(GetLastError()) ? Entry::Missing : Entry::Unknown;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(h, &info) != 0;
    const bool disk = GetFileType(h) == FILE_TYPE_DISK;
    CloseHandle(h);
    if (!known) return Entry::Unknown;
    return disk && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? Entry::File : Entry::Other;
}

namespace {

// What the system says of the file at `path`, links followed.
bool infoOf(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
    const HANDLE h =
        CreateFileW(widePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool known = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    return known;
}

}  // namespace

bool IsFolder(const std::string& path) {
    BY_HANDLE_FILE_INFORMATION info{};
    return infoOf(path, info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool SameFile(const std::string& a, const std::string& b) {
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    return infoOf(a, ia) && infoOf(b, ib) && ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

SaveLock::SaveLock(const std::string& path, int waitMs) {
    const std::string target = ResolveLinks(path);
    const HANDLE m = CreateMutexW(nullptr, FALSE, lockName(target).c_str());
    if (!m) return;
    // A copy killed while it held the lock leaves it abandoned, which hands it on; one
    // that holds it too long (stopped in a debugger, a hung disk) is not waited for.
    const DWORD got = WaitForSingleObject(m, static_cast<DWORD>(waitMs));
    if (got != WAIT_OBJECT_0 && got != WAIT_ABANDONED) {
        state_ = got == WAIT_TIMEOUT ? State::Busy : State::Unlockable;
        CloseHandle(m);
        return;
    }
    handle_ = reinterpret_cast<std::intptr_t>(m);
    state_ = State::Held;
    // Under the lock no other save to this file is under way, so any of its temporary
    // files is what a killed save left.
    io::removeTemporaries(target);
}

SaveLock::~SaveLock() {
    if (handle_ == -1) return;
    const HANDLE m = reinterpret_cast<HANDLE>(handle_);
    ReleaseMutex(m);
    CloseHandle(m);
}

}  // namespace forms::profile
