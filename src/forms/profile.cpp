// The profile functions' file-system side that is the same on every platform, over the
// platform's file calls (profile_io.h): paths, reading and writing a whole open file, the
// rewrite in place, and the file's bytes as a text without a byte lost.
#include "forms/profile.h"

#include <algorithm>
#include <vector>

#include "forms/failure.h"
#include "forms/profile_io.h"

namespace forms::profile {

namespace io {

namespace {

// Reads the open file in pieces, each handed to `piece`; fails on a read error or when
// the file grows past the size limit while it is read.
template <class F>
bool readPieces(Handle h, F&& piece, long& err) {
    std::vector<char> buf(65536);
    uint64_t total = 0;
    for (;;) {
        const long n = readSome(h, buf.data(), buf.size(), err);
        if (n == 0) return true;
        if (n < 0) return false;
        total += static_cast<uint64_t>(n);
        if (total > kMaxFileBytes) {
            err = kTooLarge;
            return false;
        }
        piece(std::string_view(buf.data(), static_cast<size_t>(n)));
    }
}

// Reads the whole file through `piece`; `err` holds the reason of a failure.
template <class F>
ReadResult readThrough(const std::string& path, F&& piece, long& err) {
    Handle h = -1;
    const ReadResult r = openForReading(path, h, err);
    if (r != ReadResult::Ok) return r;
    const bool ok = readPieces(h, piece, err);
    long ignored = 0;
    closeFile(h, ignored);
    return ok ? ReadResult::Ok : ReadResult::Failed;
}

}  // namespace

[[noreturn]] void fileError(const std::string& what, const std::string& path, long err) {
    std::string msg = what + ": " + path;
    if (err != 0) msg += " (" + reasonOf(err) + ")";
    fail(Failure::Kind::FileError, msg);
}

ReadResult readStream(const std::string& path, const std::function<void(std::string_view)>& piece,
                      long& err) {
    return readThrough(path, piece, err);
}

ReadResult readFile(const std::string& path, std::string& out, long& err) {
    out.clear();
    const ReadResult r = readThrough(
        path, [&](std::string_view p) { out.append(p); }, err);
    if (r != ReadResult::Ok) out.clear();
    return r;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of(kSeparators);
    if (slash == std::string::npos) return ".";
    if (slash == 0 || (kDriveRoots && slash == 2 && path[1] == ':')) return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

std::string join(const std::string& folder, const std::string& name) {
    if (!folder.empty() && std::string_view(kSeparators).find(folder.back()) != std::string_view::npos)
        return folder + name;
    return folder + kSeparator + name;
}

std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of(kSeparators);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool writeAll(Handle h, std::string_view bytes, long& err, bool faultable) {
    const std::optional<size_t>& failAt = writeFault();
    const bool fault = faultable && failAt.has_value();
    size_t limit = bytes.size();
    if (fault && *failAt < limit) limit = *failAt;
    for (size_t done = 0; done < limit;) {
        const long n = writeSome(h, bytes.data() + done, limit - done, err);
        if (n < 0) return false;
        done += static_cast<size_t>(n);
    }
    if (fault) {
        err = kDiskFull;
        return false;
    }
    return true;
}

void rewriteInPlace(const std::string& target, std::string_view contents, bool& restored) {
    restored = true;
    std::string old;
    long err = 0;
    if (readFile(target, old, err) != ReadResult::Ok) fileError("cannot read", target, err);
    Handle h = -1;
    if (!openForRewrite(target, h, err)) fileError("cannot open", target, err);
    err = 0;
    const bool ok = writeAll(h, contents, err) && cutAt(h, contents.size(), err) && flush(h, err);
    long ignored = 0;
    if (!ok) {
        restored = rewind(h) && writeAll(h, old, ignored, false) && cutAt(h, old.size(), ignored) &&
                   flush(h, ignored);
        closeFile(h, ignored);
        fileError("cannot write", target, err);
    }
    if (!closeFile(h, err)) {
        restored = false;
        fileError("cannot write", target, err);
    }
}

}  // namespace io

std::u16string TextOfBytes(std::string_view bytes) {
    // Plain ASCII, what the favourites hold, is the same text unit for unit in every
    // code page.
    {
        std::u16string plain(bytes.size(), u'\0');
        size_t i = 0;
        for (; i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80; ++i)
            plain[i] = static_cast<char16_t>(bytes[i]);
        if (i == bytes.size()) return plain;
    }
    std::u16string out;
    out.reserve(bytes.size());
    size_t run = 0;  // start of the run of characters not yet converted
    for (size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const size_t len = b < 0x80 ? 1 : io::characterAt(bytes, i);
        if (len > 0) {
            i += len;
            continue;
        }
        out += io::decode(bytes.substr(run, i - run));
        out += static_cast<char16_t>(0xDC00 + b);
        run = ++i;
    }
    out += io::decode(bytes.substr(run));
    return out;
}

std::string BytesOfText(std::u16string_view text) {
    if (std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; }))
        return std::string(text.begin(), text.end());
    std::string out;
    out.reserve(text.size());
    size_t plain = 0;  // start of the run not yet converted
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            ++i;  // a pair: an ordinary character
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            out += io::encode(text.substr(plain, i - plain));
            out += static_cast<char>(c - 0xDC00);
            plain = i + 1;
        }
    }
    out += io::encode(text.substr(plain));
    return out;
}

}  // namespace forms::profile
