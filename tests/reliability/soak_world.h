// Inside the soak: the world the events act on, the outcome each event expects, the one
// checker that compares them, and the events by subsystem (soak_channels.cpp,
// soak_input.cpp, soak_sample.cpp, soak_palette.cpp, soak_favorites.cpp). An event
// draws its choices from the world's generator, acts through the same user...() entry
// points the Qt view calls, and returns what must hold afterwards; the run loop
// (soak.cpp) hands that to check() together with every rule of invariants.h.
#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "forms/headless.h"
#include "reliability/invariants.h"
#include "reliability/soak.h"
#include "support/program_ptr.h"

namespace reliability {

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

inline Rgb channelsOf(int32_t packed) { return {packed & 0xFF, (packed >> 8) & 0xFF, (packed >> 16) & 0xFF}; }

// The channel value a text a box takes ends as after its change handler: empty is 0,
// more than 255 is 255, "0" and a digit is that digit, any other number is rounded
// halves to even.
int settled(std::u16string_view t);

// What one event must have left behind. Unset fields are what the event does not
// determine; the consistency rules of invariants.h hold after every event regardless.
// Every field has an initialiser, so an event names only those it sets.
struct Expected {
    struct Channel {
        size_t k;
        int value;
    };
    struct Clipboard {
        std::optional<std::u16string> text;
        std::optional<bool> otherFormats;  // a picture or another format beside the text
    };
    struct Messages {
        int min = 0, max = 0;
    };

    // The editor.
    std::optional<Rgb> colour{};       // Col(0..2)
    std::optional<Channel> channel{};  // one of them
    std::optional<int> list{};         // the system list's entry
    std::optional<bool> listFocused{};
    Moment moment{};  // a copy label held down

    // The failures the user is told of: beeps and "対応している形式ではありません。" boxes.
    int beeps = 0;
    Messages messages{};
    std::optional<Clipboard> clipboard{};

    // The sample text.
    std::optional<size_t> target{};  // the optSel option selected
    std::optional<std::u16string> foreStr{}, backStr{}, sampleText{};
    std::optional<forms::Colour> sampleFore{}, sampleBack{};  // as painted (compared resolved)
    bool sampleExact = false;                                 // ... or as set, unresolved

    // The palette.
    std::optional<size_t> fixed{};  // the channel its option fixes
    std::optional<int> kosa{};
    std::optional<bool> paletteShown{}, paletteChecked{}, paletteLoaded{}, paletteBeside{};
    std::optional<int> sync{};             // chkRefresh
    std::optional<std::u16string> info{};  // lblInfo
    bool rendersField = false;             // the field shows the present option and Kosa

    // The favourites: what both menus hold (the run keeps the list between events) and oKini.
    std::optional<std::vector<std::u16string>> favourites{};
    std::optional<int> changed{};

    // What the event saw go wrong at moments between its steps, which the state
    // afterwards no longer shows (a drag's steps, the dialog while shown, the program
    // after closing).
    Problems during{};
};

// The program under test and everything the run knows about it.
struct World {
    explicit World(const SoakConfig& c) : cfg(c), rng(c.seed) {}

    SoakConfig cfg;
    std::mt19937_64 rng;
    forms::HeadlessPlatform plat;
    testing_support::ProgramPtr f;

    std::vector<std::u16string> favourites;  // what the menus must hold
    std::optional<std::string> fileAtStart;  // the settings file as this session found it
    int handlesBaseline = 0;
    bool fieldRendered = false;
    forms::Colour fieldBackground = 0;
    int beepsBefore = 0;  // the platform's counts when the event began
    size_t messagesBefore = 0;

    std::deque<std::string> recent;  // the trace's last lines
    int64_t number = 0;              // the event running
    int restarts = 0;

    void start();  // a fresh program on the settings file in cfg.folder
    void note(std::string what);

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng); }
    // Mostly whole numbers, sometimes halves (the rounding edge), sometimes any fraction.
    float coord(int lo, int hi);

    Rgb col() const { return {f->Col[0], f->Col[1], f->Col[2]}; }
    int list() const { return f->cmbSys.listIndex(); }
    Rgb sysColour(int n) const { return channelsOf(plat.sysColours[static_cast<size_t>(n)]); }
    size_t fixedChannel() const;
    bool paletteShown() const { return f->Pal->isVisible(); }
};

std::string num(float v);
std::optional<std::string> readFile(const std::filesystem::path& p);

// Every broken rule: the event's outcome, the beeps and messages since it began, and the
// consistency rules.
Problems check(const World& w, const Expected& e);
// Only the fields e sets, for a moment inside an event.
Problems outcomeProblems(const World& w, const Expected& e);
// Whether the palette field has been rendered, so that it must show its option and Kosa.
bool fieldRendered(const World& w, const Expected& e);

// The events. Each acts once on w.f and returns what must hold after it.
Expected typeKey(World& w);  // soak_channels.cpp
Expected editBox(World& w);
Expected dragBar(World& w);
Expected rightCheck(World& w);
Expected chooseSystem(World& w);  // soak_input.cpp
Expected clickSwatch(World& w);
Expected copyLabel(World& w);
Expected paste(World& w);
Expected sampleOption(World& w);  // soak_sample.cpp
Expected editMenu(World& w);
Expected paletteMenu(World& w);  // soak_palette.cpp
Expected paletteClose(World& w);
Expected minimise(World& w);
Expected pickField(World& w);
Expected dragPaletteBar(World& w);
Expected paletteOption(World& w);
Expected syncToggle(World& w);
Expected addFavourite(World& w);  // soak_favorites.cpp
Expected chooseFavourite(World& w);
Expected offerFavourite(World& w);
Expected restart(World& w);

}  // namespace reliability
