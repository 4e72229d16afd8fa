// Fuzzes the settings file: arbitrary bytes become velmora.ini in the program's folder,
// the program starts (its favourites load) and closes again, with or without a change
// to the favourites, and starts once more. Checked on the way:
//   - after the load, the menus hold exactly the values of No.1, No.2, ... up to the
//     first empty one that begin with "RGB" in any letter case (read by the reference
//     reader, tests/support/reference_ini.h), and every consistency rule holds;
//   - choosing or offering any loaded favourite, however malformed, keeps those rules and
//     reaches the event dispatcher with no failure (no beep beyond the offer's own);
//   - a close without a change leaves the file byte for byte; a close after a change
//     leaves [Favorites] with No.1..No.Kaz holding the captions and nothing else (no
//     file when none is left), and the next start reads the same favourites back.
//
// Input: the first byte picks how the rest becomes the file: as it is; after a
// "[Favorites]" line; as the value template of thousands of numbered keys; or as one
// huge value. The second byte picks the change made before closing and the way to close.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "forms/headless.h"
#include "forms/profile.h"
#include "reliability/invariants.h"
#include "support/headless_program.h"
#include "support/program_ptr.h"
#include "support/reference_ini.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void broken(const std::string& what) {
    std::fprintf(stderr, "favourites broken: %s\n", what.c_str());
    std::abort();
}

void require(const reliability::Problems& p, const char* when) {
    if (p.empty()) return;
    std::string all = when;
    for (const auto& s : p) all += "\n  " + s;
    broken(all);
}

// A value as a line of the file gives it back: one carriage return at its end is taken
// for a line end, and the blanks before the end are trimmed.
template <class S>
S withoutTrailingBlanks(S s) {
    if (!s.empty() && s.back() == '\r') s.pop_back();
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

std::optional<std::string> readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// What the load must take from the file, by the reference reader of the reading rules.
std::vector<std::u16string> expectedFavourites(const fs::path& path) {
    const std::optional<std::string> bytes = readFile(path);
    return bytes ? reference::favourites(*bytes) : std::vector<std::u16string>{};
}

std::string buildFile(const uint8_t* data, size_t size) {
    const uint8_t mode = size > 0 ? data[0] % 4 : 0;
    const std::string rest(reinterpret_cast<const char*>(data) + std::min<size_t>(size, 3),
                           size > 3 ? size - 3 : 0);
    const unsigned count = size > 2 ? data[2] * ((data[1] & 0xC0) == 0xC0 ? 16u : 1u) + 1 : 1;
    switch (mode) {
        case 0:
            return std::string(reinterpret_cast<const char*>(data) + std::min<size_t>(size, 2),
                               size > 2 ? size - 2 : 0);
        case 1:
            return "[Favorites]\n" + rest;
        case 2: {
            // Up to four thousand keys (about 2 MB at most); the 16-bit limit itself is a
            // case of the favourites tests, too slow to fuzz.
            std::string f = "[Favorites]\r\n";
            const unsigned keys =
                std::min<unsigned>(count, static_cast<unsigned>((2u << 20) / (rest.size() + 16)));
            for (unsigned n = 1; n <= keys; ++n) f += "No." + std::to_string(n) + "=" + rest + "\r\n";
            return f;
        }
        default: {
            std::string value;
            for (unsigned i = 0; i < count && value.size() < (1u << 20); ++i) value += rest;
            return "[Favorites]\nNo.1=RGB(" + value + ")\nNo.2=" + rest + "\n";
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static testing_support::TempFolder folder;
    const fs::path ini = folder.path() / "velmora.ini";
    std::error_code ec;
    fs::remove(ini, ec);
    const bool noFile = size > 0 && data[0] == 0xFF;
    if (!noFile) std::ofstream(ini, std::ios::binary) << buildFile(data, size);
    const std::optional<std::string> before = readFile(ini);
    const uint8_t plan = size > 1 ? data[1] : 0;

    forms::HeadlessPlatform plat;
    plat.folder = folder.path().string();
    forms::setPlatform(&plat);
    auto f = testing_support::makeProgram();
    f->load();

    require(reliability::stateProblems(*f), "after start-up");
    const std::vector<std::u16string> want = expectedFavourites(ini);
    if (reliability::favoriteCaptions(*f) != want)
        broken("loaded " + std::to_string(f->Kaz) + " favourites, the file holds " +
               std::to_string(want.size()));

    // Use one loaded favourite as the user would; a malformed one must not break anything.
    const int16_t kaz = f->Kaz;
    if (kaz > 0) {
        const int i = 1 + (plan >> 4) % kaz;
        const int beeps = plat.beeps;
        f->mnuFavSelList.userClick(i);
        if (plat.beeps != beeps) broken("choosing a favourite reached the dispatcher with a failure");
        require(reliability::stateProblems(*f), "after choosing a favourite");
        plat.onModal = [](forms::Form& form) { form.userClose(); };
        f->mnuFavDelList.userClick(i);
        if (plat.beeps != beeps + 1) broken("offering a favourite beeped other than once");
        require(reliability::stateProblems(*f), "after offering a favourite");
    }

    // The change before closing: none, an added favourite, or a deleted one.
    std::vector<std::u16string> now = want;
    switch (plan % 3) {
        case 1:
            f->mnuFavAdd.userClick();
            if (kaz < 32767) now.push_back(f->CopyText[0]);  // a 32768th is refused
            break;
        case 2:
            if (kaz > 0) {
                const int i = 1 + (plan >> 2) % kaz;
                plat.onModal = [&f](forms::Form&) { f->Del->cmdOk.userClick(); };
                f->mnuFavDelList.userClick(i);
                now.erase(now.begin() + (i - 1));
            }
            break;
        default:
            break;
    }
    if (reliability::favoriteCaptions(*f) != now) broken("the change did not reach the menus");
    require(reliability::stateProblems(*f), "before closing");
    const bool changed = f->oKini == 1;
    const size_t messages = plat.messages.size();

    if (plan & 0x08)
        f->userClose();
    else
        f->cmdEnd.userClick();
    if (f->loaded()) broken("the main window did not close");
    f.reset();
    if (plat.messages.size() != messages) broken("the save failed");

    const std::optional<std::string> after = readFile(ini);
    if (!changed) {
        if (after != before) broken("a close without a change touched the settings file");
    } else if (now.empty()) {
        if (after) broken("no favourites left, yet a settings file");
    } else {
        if (!after) broken("the settings file is gone after a save");
        std::vector<std::string> lines;
        std::istringstream in(*after);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) lines.push_back(line);
        }
        if (lines.size() != now.size() + 1 || lines[0] != "[Favorites]") broken("the saved file's layout");
        for (size_t n = 0; n < now.size(); ++n)
            if (withoutTrailingBlanks(lines[n + 1]) !=
                withoutTrailingBlanks("No." + std::to_string(n + 1) + "=" +
                                      forms::profile::BytesOfText(now[n])))
                broken("saved line " + std::to_string(n + 1) + " is " + lines[n + 1]);
    }

    // The next start reads back what was left: the same texts, byte for byte, except that
    // blanks at a text's end (a value cut at a NUL right after them) are dropped by the
    // read.
    f = testing_support::makeProgram();
    f->load();
    require(reliability::stateProblems(*f), "after the second start-up");
    const std::vector<std::u16string> again = reliability::favoriteCaptions(*f);
    if (again != expectedFavourites(ini)) broken("the second load differs from the saved file");
    if (again.size() != now.size()) broken("the number of favourites changed across the restart");
    for (size_t n = 0; n < now.size(); ++n) {
        const std::u16string saved = changed ? withoutTrailingBlanks(now[n]) : now[n];
        const bool fits = !changed || forms::profile::BytesOfText(saved).size() <= 254;
        if (fits ? again[n] != saved : saved.compare(0, again[n].size(), again[n]) != 0)
            broken("favourite " + std::to_string(n + 1) + " did not survive the restart");
    }
    f->unload();
    f.reset();
    forms::setPlatform(nullptr);
    return 0;
}
