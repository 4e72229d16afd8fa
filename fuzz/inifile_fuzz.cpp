// Fuzzes the settings file's reading and writing alone, with no program start-up:
// arbitrary bytes are read as the file, in pieces of a size the input picks, and the
// favourites read are saved and read again. Checked on the way:
//   - the read does not depend on the size of the pieces it streams past in, and the
//     start-up's one-pass read finds the favourites that a reference reader of the
//     reading rules, written apart from it (tests/support/reference_ini.h), finds;
//   - every value kept is written back byte for byte (bytes that are not UTF-8 too);
//   - what was read, saved and read again is the same list (but for blanks in front of
//     a NUL that ended a value), and a second save of it gives the same bytes (a save of
//     the same list is idempotent);
//   - a save never writes when the file could not be read, at start-up or at the save;
//     otherwise it writes this copy's list first and then exactly what the file now
//     holds beyond what was loaded.
//
// Input: the first byte picks the piece size; the second the change this copy made and
// where the "file now" (another copy's save) is cut from the input.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "favorites/favlist.h"
#include "favorites/ini.h"
#include "forms/failure.h"
#include "forms/profile.h"
#include "support/reference_ini.h"
#include "support/temp_folder.h"

namespace {

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "settings file broken: %s\n", what);
    std::abort();
}

using forms::profile::FileState;
using Keys = std::vector<std::pair<std::string, std::string>>;

// Every key of the section as the reader hands it on, the file streamed past in pieces
// of `piece` bytes.
Keys visited(std::string_view file, size_t piece) {
    Keys keys;
    forms::profile::SectionReader reader(
        "Favorites", [&](std::string_view name, std::string_view value) { keys.emplace_back(name, value); },
        ini::kValueBytes);
    for (size_t at = 0; at < file.size(); at += piece) reader.feed(file.substr(at, piece));
    reader.finish();
    return keys;
}

std::optional<std::string> bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The folder of the saves, on a file system in memory where there is one (a save's
// flushes then cost nothing), unless VELMORA_TEST_TMP names another.
const std::filesystem::path& saveFolder() {
    static const testing_support::TempFolder folder = [] {
        if (!std::getenv("VELMORA_TEST_TMP") && std::filesystem::is_directory("/dev/shm"))
            setenv("VELMORA_TEST_TMP", "/dev/shm", 0);
        return testing_support::TempFolder();
    }();
    return folder.path();
}

// The favourites the program's start-up read finds in the file at `path`.
std::vector<std::u16string> load(const std::string& path) {
    favlist::Gather gather;
    const FileState state = ini::VisitSection(
        path, u"Favorites", [&](std::string_view name, std::string_view value) { gather.add(name, value); });
    if (state == FileState::Unreadable) broken("a saved file cannot be read");
    return gather.take();
}

// The bytes of a save of `list`, as the program saves it (its numbered write, which must
// give the bytes of the general write of the same entries).
std::optional<std::string> save(const std::string& path, const std::vector<std::u16string>& list) {
    try {
        ini::ReplaceIni(path, u"Favorites", favlist::Entries(list), {});
        const std::optional<std::string> general = bytesOf(path);
        ini::ReplaceNumbered(path, u"Favorites", favlist::kKeyStart, forms::TextList::of(list), {});
        if (bytesOf(path) != general) broken("the numbered write differs from the general one");
    } catch (const forms::Failure&) {
        broken("a value read from the file cannot be written back");
    }
    return bytesOf(path);
}

}  // namespace

// Allocation stacks of two frames are enough to place a fault in this small target, and
// recording deeper ones for its many short strings costs a good part of its speed.
extern "C" const char* __asan_default_options() { return "malloc_context_size=2"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t piece = size_t{1} << (data[0] % 8);  // 1 to 128 bytes
    const uint8_t plan = data[1];
    const std::string_view file(reinterpret_cast<const char*>(data) + 2, size - 2);

    // Streamed at once and in small pieces, the same keys come out, and each value
    // goes back to the very bytes it came from.
    const Keys once = visited(file, file.size() + 1);
    if (visited(file, piece) != once) broken("the read depends on the pieces it came in");
    for (const auto& [name, bytes] : once)
        if (forms::profile::BytesOfText(forms::profile::TextOfBytes(bytes)) != bytes)
            broken("a value's bytes changed");

    // The start-up's own read, every key handed over as it streams past and gathered in
    // one pass, finds what the reference reader finds.
    const std::vector<std::u16string> loaded = reference::favourites(file);
    favlist::Gather gather;
    for (const auto& [name, value] : once) gather.add(name, value);
    if (gather.take() != loaded) broken("the start-up's one-pass read finds other favourites");

    const std::string path = (saveFolder() / "velmora.ini").string();
    const std::optional<std::string> text = save(path, loaded);
    const std::vector<std::u16string> again = load(path);
    // The one change a round trip may make: blanks at a value's end, which only a NUL in
    // the file's value can leave there (the value ends at the NUL), are trimmed by the read.
    std::vector<std::u16string> trimmed = loaded;
    for (auto& v : trimmed)
        while (!v.empty() && (v.back() == u' ' || v.back() == u'\t')) v.pop_back();
    if (again != trimmed) broken("saved and read again, the favourites differ");
    if (loaded.empty() ? text.has_value() : !text || reference::favourites(*text) != again)
        broken("the saved file reads otherwise by the rules (no favourites: no file)");
    // When the read trimmed something, saving what it gave changes nothing more: the
    // bytes read back as the same list and save as the same bytes.
    if (again != loaded) {
        const std::optional<std::string> text2 = save(path, again);
        if (load(path) != again || save(path, again) != text2) broken("a second save of the list differs");
    }

    // This copy's change, and the file as another copy left it meanwhile: that copy
    // deleted one favourite and added two, one of them a text this copy also holds.
    std::vector<std::u16string> own = loaded;
    if ((plan & 3) == 1) own.push_back(u"RGB(1,2,3)");
    if ((plan & 3) == 2 && !own.empty()) own.erase(own.begin() + (plan >> 2) % own.size());
    std::vector<std::u16string> now = loaded;
    if (!now.empty()) now.erase(now.begin() + (plan >> 4) % now.size());
    now.insert(now.begin() + (now.empty() ? 0 : plan % (now.size() + 1)), u"RGB(7,7,7)");
    now.push_back(loaded.empty() ? u"rgb(1,2,3)" : loaded[plan % loaded.size()]);

    for (FileState before : {FileState::Unreadable, FileState::Read})
        if (favlist::ToSave(before, loaded, own, FileState::Unreadable, now) ||
            favlist::ToSave(FileState::Unreadable, loaded, own, before, now))
            broken("a save would replace a file that could not be read");
    const auto saved = favlist::ToSave(FileState::Read, loaded, own, FileState::Read, now);
    if (!saved) broken("a save of a readable file writes nothing");
    if (saved->size() < own.size() || !std::equal(own.begin(), own.end(), saved->begin()))
        broken("the save does not begin with this copy's favourites");
    // What follows is, text by text, what the file now holds more often than the file
    // this copy loaded did, in the file's order.
    const std::vector<std::u16string> tail(saved->begin() + static_cast<long>(own.size()), saved->end());
    std::map<std::u16string, long> more;
    for (const auto& v : now) ++more[v];
    for (const auto& v : loaded) --more[v];
    for (const auto& v : tail)
        if (--more[v] < 0) broken("the save keeps a favourite the other copy did not add");
    for (const auto& [v, n] : more)
        if (n > 0) broken("the save loses a favourite the other copy added");
    size_t at = 0;
    for (const auto& v : now)
        if (at < tail.size() && tail[at] == v) ++at;
    if (at != tail.size()) broken("the other copy's additions are out of the file's order");
    return 0;
}
