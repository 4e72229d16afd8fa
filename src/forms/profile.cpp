// The profile functions' file-system side that is the same on every platform, over the
// platform's file calls (profile_io.h): paths, reading and writing a whole open file, the
// rewrite in place, and the file's bytes as a text without a byte lost.
#include "forms/profile.h"

#include <algorithm>
#include <iterator>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {

// The bytes below 0x80 at the start of `bytes` (up to `n` of them) widened unit for unit
// into `to`; how many. Sixteen at a time where the processor has SSE2.
size_t widenPlain(const char* bytes, size_t n, char16_t* to) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        if (_mm_movemask_epi8(v) != 0) break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 8), _mm_unpackhi_epi8(v, zero));
    }
    if (i + 8 <= n) {
        const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + i));
        if (_mm_movemask_epi8(v) == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_unpacklo_epi8(v, zero));
            i += 8;
        }
    }
#endif
    for (; i < n && static_cast<unsigned char>(bytes[i]) < 0x80; ++i) to[i] = static_cast<char16_t>(bytes[i]);
    return i;
}

// Plain ASCII, what the favourites hold, is the same text unit for unit in every code
// page: widened onto the end of `out` (through a small buffer, so that the text is
// copied once) when every byte is below 0x80; false, with `out` as it was, otherwise.
bool appendPlain(std::u16string& out, std::string_view bytes) {
    const size_t at = out.size();
    char16_t buf[256];
    for (size_t done = 0; done < bytes.size();) {
        const size_t n = std::min(bytes.size() - done, std::size(buf));
        if (widenPlain(bytes.data() + done, n, buf) != n) {
            out.resize(at);
            return false;
        }
        out.append(buf, n);
        done += n;
    }
    return true;
}

}  // namespace

size_t WidenPlain(std::string_view bytes, char16_t* to) { return widenPlain(bytes.data(), bytes.size(), to); }

void AppendTextOfBytes(std::u16string& out, std::string_view bytes) {
    if (!appendPlain(out, bytes)) out += TextOfBytes(bytes);
}

std::u16string TextOfBytes(std::string_view bytes) {
    {
        std::u16string plain;
        if (appendPlain(plain, bytes)) return plain;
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
