// The profile functions' rules over the file's bytes, the same on every platform: how a
// line is read (names, values, comments, sections, line ends), the section reader, the
// edit of one key, and the parse cache. The file system itself is reached only through
// profile_io.h, which each platform implements.
#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "forms/failure.h"
#include "forms/profile.h"
#include "forms/profile_io.h"
#include "forms/profile_testing.h"

namespace forms::profile {

namespace {

using Keys = std::unordered_map<std::string, std::string>;
// Folded section name -> folded key name -> value; the first of repeated names counts.
using Parsed = std::unordered_map<std::string, Keys>;

int cacheScopes = 0;
std::unordered_map<std::string, Parsed> cache;
std::optional<size_t> failAt;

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

std::string cut(std::string_view s, size_t max) { return std::string(s.substr(0, io::fitBytes(s, max))); }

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

io::ReadResult readFile(const std::string& path, std::string& out, long& err) {
    out.clear();
    const io::ReadResult r = io::readStream(
        path, [&](std::string_view piece) { out.append(piece); }, err);
    if (r != io::ReadResult::Ok) out.clear();
    return r;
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
    long err = 0;
    if (readFile(path, bytes, err) != io::ReadResult::Ok) return {};
    return parse(bytes);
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
    const std::string defBytes = io::toFile(def);
    std::string_view value = defBytes;
    if (auto s = parsed->find(fold(io::toFile(section))); s != parsed->end())
        if (auto k = s->second.find(fold(io::toFile(key))); k != s->second.end()) value = k->second;
    return io::fromFile(cut(value, bufferSize - 1));
}

void WritePrivateProfileString(const std::string& sectionText, const std::string& keyText,
                               const std::string& valueText, const std::string& path) {
    const auto breaksLine = [](std::string_view s) {
        return s.find_first_of("\r\n") != std::string_view::npos;
    };
    if (trim(sectionText).empty() || trim(keyText).empty() || breaksLine(sectionText) ||
        breaksLine(keyText) || breaksLine(valueText) || sectionText.find(']') != std::string::npos ||
        keyText.find('=') != std::string::npos || trim(keyText).front() == ';' ||
        trim(keyText).front() == '[')
        fail(Failure::Kind::InvalidCall, "a profile name or value that does not fit on one line");
    const std::string section = io::toFile(sectionText), key = io::toFile(keyText),
                      value = io::toFile(valueText);

    std::string s;
    long err = 0;
    const io::ReadResult r = readFile(path, s, err);
    // A file that exists but cannot be read must not be replaced by a file that lacks
    // its contents.
    if (r == io::ReadResult::Failed) io::fileError("cannot read", path, err);

    const size_t crlf = s.find("\r\n");
    const size_t lf = s.find('\n');
    const std::string nl = lf == std::string::npos
                               ? io::newline()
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
    io::removeFile(path);
}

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
    cache.erase(path);
    cache.erase(ResolveLinks(path));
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
    const io::ReadResult r = readFile(copy, bytes, err);
    if (r == io::ReadResult::Missing) return true;
    if (r == io::ReadResult::Failed) return false;
    const std::optional<std::string_view> contents = contentsOfCopy(bytes, target);
    std::string now;
    const io::ReadResult t = contents ? readFile(target, now, err) : io::ReadResult::Missing;
    // A copy that is not whole, or of a file that is gone, finishes nothing.
    if (t != io::ReadResult::Missing && !(t == io::ReadResult::Ok && now == *contents)) {
        cache.erase(path);
        cache.erase(target);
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

SectionReader::SectionReader(std::string_view section, Keep keep, size_t valueMax)
    : section_(section), keep_(std::move(keep)), valueMax_(valueMax) {}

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
        } else if (inSection_ && line.kind == Line::Kind::Key && visit_) {
            name_.assign(line.name);
            for (char& c : name_)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            visit_(name_, line.value.substr(0, io::fitBytes(line.value, valueMax_)));
        } else if (inSection_ && line.kind == Line::Kind::Key) {
            std::string name = fold(line.name);
            if (keep_(name) && !seen(name)) keys_.emplace_back(std::move(name), cut(line.value, valueMax_));
        }
    }
    line_.clear();
}

bool SectionReader::seen(std::string_view name) {
    // Kept at most half full, so that a search ends soon at a free slot.
    if ((keys_.size() + 1) * 2 > slots_.size()) {
        std::vector<uint32_t> grown(std::max<size_t>(64, slots_.size() * 2), 0);
        const size_t mask = grown.size() - 1;
        for (size_t k = 0; k < keys_.size(); ++k) {
            size_t at = std::hash<std::string_view>{}(keys_[k].first) & mask;
            while (grown[at] != 0) at = (at + 1) & mask;
            grown[at] = static_cast<uint32_t>(k + 1);
        }
        slots_ = std::move(grown);
    }
    const size_t mask = slots_.size() - 1;
    size_t at = std::hash<std::string_view>{}(name)&mask;
    for (; slots_[at] != 0; at = (at + 1) & mask)
        if (keys_[slots_[at] - 1].first == name) return true;
    slots_[at] = static_cast<uint32_t>(keys_.size() + 1);  // the key about to be held
    return false;
}

std::vector<std::pair<std::string, std::string>> SectionReader::takeKeys() {
    std::vector<std::pair<std::string, std::string>> out = std::move(keys_);
    keys_.clear();
    slots_.clear();
    return out;
}

SectionFile ReadSectionFile(const std::string& path, std::string_view section, SectionReader::Keep keep,
                            size_t valueMax) {
    SectionFile out;
    SectionReader reader(section, std::move(keep), valueMax);
    long err = 0;
    const io::ReadResult r = io::readStream(
        path, [&](std::string_view piece) { reader.feed(piece); }, err);
    if (r != io::ReadResult::Ok) {
        out.state = r == io::ReadResult::Missing ? FileState::Missing : FileState::Unreadable;
        return out;
    }
    reader.finish();
    out.state = FileState::Read;
    out.keys = reader.takeKeys();
    return out;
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

CachedReads::CachedReads() { ++cacheScopes; }

CachedReads::~CachedReads() {
    if (--cacheScopes == 0) cache.clear();
}

WriteFault::WriteFault(size_t failAtByte) { failAt = failAtByte; }

WriteFault::~WriteFault() { failAt.reset(); }

RefuseNewFiles::RefuseNewFiles() { io::refuseNewFiles() = true; }

RefuseNewFiles::~RefuseNewFiles() { io::refuseNewFiles() = false; }

}  // namespace forms::profile
