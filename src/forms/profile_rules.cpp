// The profile functions' rules over the file's bytes, the same on every platform: how a
// line is read (names, values, comments, sections, line ends), the section reader, and
// the copy that makes a rewrite in place safe. The file system itself is reached only
// through profile_io.h.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "forms/failure.h"
#include "forms/profile.h"
#include "forms/profile_io.h"
#include "forms/profile_testing.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace forms::profile {

namespace {

std::optional<size_t> failAt;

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

// Where the line that starts at `from` ends: the first LF or CR at or after it, `size`
// when there is none. Sixteen bytes at a time where the processor has SSE2.
size_t lineEnd(const char* data, size_t from, size_t size) {
    size_t i = from;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    for (; i + 16 <= size; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)));
        if (hits != 0) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(hits)));
    }
#endif
    while (i < size && data[i] != '\n' && data[i] != '\r') ++i;
    return i;
}

// The eight bytes at `from` with the ASCII capitals made small, to `to` (SWAR: each byte
// is a lane of the 64-bit word).
void lower8(const char* from, char* to) {
    uint64_t x;
    std::memcpy(&x, from, 8);
    constexpr uint64_t ones = 0x0101010101010101ull, high = 0x8080808080808080ull;
    const uint64_t low7 = x & ~high;
    const uint64_t aboveZ = low7 + (0x80 - 'Z' - 1) * ones;  // high bit set: byte > 'Z'
    const uint64_t fromA = low7 + (0x80 - 'A') * ones;       // high bit set: byte >= 'A'
    const uint64_t capital = (fromA ^ aboveZ) & ~x & high;
    x |= capital >> 2;  // 0x80 >> 2 is the 0x20 between a capital and its small letter
    std::memcpy(to, &x, 8);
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

}  // namespace

namespace io {

std::optional<size_t>& writeFault() { return failAt; }

bool& refuseNewFiles() {
    static bool refuse = false;
    return refuse;
}

bool isTemporaryOf(std::string_view name, std::string_view base, bool foldCase) {
    if (name.size() <= base.size() + 4) return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < base.size(); ++i)
        if (foldCase ? lower(name[i]) != lower(base[i]) : name[i] != base[i]) return false;
    name.remove_prefix(base.size());
    if (name.substr(0, 4) != ".tmp") return false;
    name.remove_prefix(4);
    const size_t dash = name.find('-');
    const auto digits = [](std::string_view d) {
        return !d.empty() && std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return dash != std::string_view::npos && digits(name.substr(0, dash)) && digits(name.substr(dash + 1));
}

}  // namespace io

void DeleteFile(const std::string& path) { io::removeFile(path); }

namespace {

uint64_t hashOf(std::string_view s) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (const char c : s) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

std::string hex(uint64_t v) {
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4) out[static_cast<size_t>(i)] = "0123456789abcdef"[v & 15];
    return out;
}

// The copy of a rewrite in place: named after the file and its full path, so that the
// files of several programs' folders never share one; it begins with a line naming the
// file and one giving the contents' length and hash, so that only a whole copy of this
// file's new contents is ever taken up.
std::string copyPathOf(const std::string& target, const std::string& copyFolder) {
    return io::join(copyFolder, io::baseName(target) + ".rewrite-" + hex(hashOf(target)));
}

std::string copyText(const std::string& target, std::string_view contents) {
    std::string out =
        "rewrite of\n" + target + "\n" + std::to_string(contents.size()) + " " + hex(hashOf(contents)) + "\n";
    out += contents;
    return out;
}

std::optional<std::string_view> contentsOfCopy(std::string_view copy, const std::string& target) {
    const std::string head = "rewrite of\n" + target + "\n";
    if (copy.substr(0, head.size()) != head) return std::nullopt;
    copy.remove_prefix(head.size());
    const size_t nl = copy.find('\n');
    if (nl == std::string_view::npos) return std::nullopt;
    const std::string_view line = copy.substr(0, nl);
    std::string_view contents = copy.substr(nl + 1);
    if (line != std::to_string(contents.size()) + " " + hex(hashOf(contents))) return std::nullopt;
    return contents;
}

// The rewrite in place with its copy: the copy is made whole first (in one step, as any
// new file is), then the file is rewritten, then the copy goes. A rewrite that failed and
// put the old bytes back takes its copy away too; one that could not leaves it, so that
// the next start finishes it.
void rewriteWithCopy(const std::string& target, std::string_view contents, const std::string& copyFolder) {
    if (copyFolder.empty()) io::fileError("no folder for a copy of the new contents of", target);
    const std::string copy = copyPathOf(target, copyFolder);
    {
        // The test seams stand for the file's own disk and folder, not the copy's.
        const std::optional<size_t> fault = std::exchange(io::writeFault(), std::nullopt);
        const bool refuse = std::exchange(io::refuseNewFiles(), false);
        const auto restoreSeams = [&] {
            io::writeFault() = fault;
            io::refuseNewFiles() = refuse;
        };
        try {
            io::makeFolders(copyFolder);
            io::writeWhole(copy, copyText(target, contents), nullptr);
        } catch (...) {
            restoreSeams();
            throw;
        }
        restoreSeams();
    }
    bool restored = false;
    try {
        io::rewriteInPlace(target, contents, restored);
    } catch (...) {
        if (restored) io::removeQuietly(copy);
        throw;
    }
    io::removeQuietly(copy);
}

}  // namespace

void WriteWholeFile(const std::string& path, std::string_view contents, const std::string& copyFolder) {
    io::writeWhole(path, contents, [&](const std::string& target, std::string_view c) {
        rewriteWithCopy(target, c, copyFolder);
    });
}

bool FinishRewrite(const std::string& path, const std::string& copyFolder) {
    if (copyFolder.empty()) return true;
    const std::string target = ResolveLinks(path);
    const std::string copy = copyPathOf(target, copyFolder);
    io::removeTemporaries(copy);
    std::string bytes;
    long err = 0;
    const io::ReadResult r = io::readFile(copy, bytes, err);
    if (r == io::ReadResult::Missing) return true;
    if (r == io::ReadResult::Failed) return false;
    const std::optional<std::string_view> contents = contentsOfCopy(bytes, target);
    std::string now;
    const io::ReadResult t = contents ? io::readFile(target, now, err) : io::ReadResult::Missing;
    // A copy that is not whole, or of a file that is gone, finishes nothing.
    if (t != io::ReadResult::Missing && !(t == io::ReadResult::Ok && now == *contents)) {
        try {
            bool restored = false;
            io::rewriteInPlace(target, *contents, restored);
        } catch (const std::exception&) {
            return false;
        }
    }
    io::removeQuietly(copy);
    return true;
}

SectionReader::SectionReader(std::string_view section, Visit visit, size_t valueMax)
    : section_(section), visit_(std::move(visit)), valueMax_(valueMax) {}

void SectionReader::feed(std::string_view bytes) {
    // Once the section has ended nothing more is handed on.
    if (sectionDone_) return;
    // One pass over the piece: a line wholly inside it is read where it lies; only a line
    // cut off by the piece's end is kept in line_.
    const char* const data = bytes.data();
    const size_t size = bytes.size();
    for (size_t pos = 0; pos < size;) {
        if (afterCr_) {
            afterCr_ = false;
            if (data[pos] == '\n') {
                ++pos;
                continue;
            }
        }
        const size_t end = lineEnd(data, pos, size);
        if (line_.empty() && end < size) {
            endLine(bytes.substr(pos, std::min(end - pos, kMaxLineBytes)));
        } else {
            const size_t room = kMaxLineBytes > line_.size() ? kMaxLineBytes - line_.size() : 0;
            line_.append(bytes.substr(pos, std::min(end - pos, room)));
            if (end == size) return;
            endLine(line_);
            line_.clear();
        }
        if (sectionDone_) return;
        afterCr_ = data[end] == '\r';
        pos = end + 1;
    }
}

void SectionReader::finish() {
    if (!line_.empty()) endLine(line_);
    line_.clear();
}

void SectionReader::endLine(std::string_view text) {
    if (first_) {
        first_ = false;
        if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    }
    if (sectionDone_) return;
    // Told by the line's first byte that is no blank: outside the section only a section
    // line matters; inside it, a key line is read where it lies (the rules of classify,
    // with the line's start already passed over).
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    size_t first = 0;
    while (first < text.size() && blank(text[first])) ++first;
    if (first == text.size() || text[first] == ';') return;
    if (text[first] == '[') {
        const Line line = classify(text.substr(first));
        // Only the first section of that name is read; it ends at the next section.
        if (inSection_)
            sectionDone_ = true;
        else
            inSection_ = equalFold(line.name, section_);
        return;
    }
    if (!inSection_) return;
    const void* eqAt = std::memchr(text.data() + first, '=', text.size() - first);
    if (!eqAt) return;
    const auto eq = static_cast<size_t>(static_cast<const char*>(eqAt) - text.data());
    size_t nameEnd = eq;
    while (nameEnd > first && blank(text[nameEnd - 1])) --nameEnd;
    size_t from = eq + 1, to = text.size();
    while (from < to && blank(text[from])) ++from;
    while (to > from && blank(text[to - 1])) --to;
    const std::string_view value = text.substr(from, to - from);
    // The name folded to lower case, on the stack when it is short (as keys are), eight
    // bytes at a time: the line holds the '=' and more after the name, so the last eight
    // read from it may reach past the name but not past the line.
    const size_t length = nameEnd - first;
    char small[48];
    char* folded = small;
    if (length + 8 > sizeof small) {
        name_.resize(length + 8);
        folded = name_.data();
    }
    size_t i = 0;
    for (; i < length && first + i + 8 <= text.size(); i += 8) lower8(text.data() + first + i, folded + i);
    for (; i < length; ++i) {
        const char c = text[first + i];
        folded[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    visit_(std::string_view(folded, length), value.substr(0, io::fitBytes(value, valueMax_)));
}

FileState VisitSectionFile(const std::string& path, std::string_view section, SectionReader::Visit visit,
                           size_t valueMax) {
    SectionReader reader(section, std::move(visit), valueMax);
    long err = 0;
    const io::ReadResult r = io::readStream(
        path, [&](std::string_view piece) { reader.feed(piece); }, err);
    if (r != io::ReadResult::Ok)
        return r == io::ReadResult::Missing ? FileState::Missing : FileState::Unreadable;
    reader.finish();
    return FileState::Read;
}

WriteFault::WriteFault(size_t failAtByte) { failAt = failAtByte; }

WriteFault::~WriteFault() { failAt.reset(); }

RefuseNewFiles::RefuseNewFiles() { io::refuseNewFiles() = true; }

RefuseNewFiles::~RefuseNewFiles() { io::refuseNewFiles() = false; }

}  // namespace forms::profile
