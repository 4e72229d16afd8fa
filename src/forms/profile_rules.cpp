// The profile functions' rules over the file's bytes, the same on every platform: how a
// line is read (names, values, comments, sections, line ends), the section reader, and
// the copy that makes a rewrite in place safe. The file system itself is reached only
// through profile_io.h.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "forms/failure.h"
#include "forms/profile.h"
#include "forms/profile_io.h"
#include "forms/profile_testing.h"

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
    for (size_t pos = 0; pos < bytes.size();) {
        if (afterCr_) {
            afterCr_ = false;
            if (bytes[pos] == '\n') {
                ++pos;
                continue;
            }
        }
        // (A plain scan: find_first_of would look each byte up in the set of two.)
        size_t end = pos;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r') ++end;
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
            name_.assign(line.name);
            for (char& c : name_)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            visit_(name_, line.value.substr(0, io::fitBytes(line.value, valueMax_)));
        }
    }
    line_.clear();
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
