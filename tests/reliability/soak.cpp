// The soak's engine: the world, the run loop that draws one weighted event at a time,
// checks what it returns, and writes the report of the first event that broke a rule.
// The events live by subsystem in soak_*.cpp, the checker in soak_check.cpp.
#include "reliability/soak.h"

#include <chrono>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "forms/gdi_testing.h"
#include "reliability/soak_world.h"

namespace reliability {

// Runs one seeded soak from start-up to report. runSoak prepares the settings folder, starts the
// program, then loops over nextEvent, the event function it returns, and check. An event both
// drives the program and returns an Expected, which check compares with the World; the loop then
// carries the expected favourites and the field's rendered state into the next turn. The World
// holds what they share: the program, the platform, the random generator and the marks for beeps
// and messages. The first non-empty list of problems ends the run.
std::string num(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// The channel value a box's text should lead to. The limit is tested on the real number first, so
// "259" gives 255; a two-character text with a leading zero gives its second digit, so "07" gives
// 7.
int settled(std::u16string_view t) {
    if (t.empty()) return 0;
    if (TextToReal(t) > 255) return 255;
    if (t.size() == 2 && t[0] == u'0') return t[1] - u'0';
    return TextToInt(t);
}

// Six draws in ten stay whole, two get a half and two get hundredths. The fraction is added after
// the pick, so a result can pass hi by up to 0.99.
float World::coord(int lo, int hi) {
    const int whole = pick(lo, hi);
    const int r = pick(0, 9);
    if (r < 6) return static_cast<float>(whole);
    if (r < 8) return static_cast<float>(whole) + 0.5f;
    return static_cast<float>(whole) + static_cast<float>(pick(1, 99)) / 100.0f;
}

size_t World::fixedChannel() const {
    const frmPal& p = *f->Pal;
    return p.optChk[0].value() ? 0 : p.optChk[1].value() ? 1 : 2;
}

// An unreadable file gives nullopt, while an empty one gives an empty string, so the two stay
// distinct.
std::optional<std::string> readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Flushed at once, so the trace still ends with the current event if that event crashes the
// program.
void World::note(std::string what) {
    std::string line = "#" + std::to_string(number) + " " + what;
    if (cfg.trace) *cfg.trace << line << '\n' << std::flush;
    recent.push_back(std::move(line));
    if (recent.size() > 40) recent.pop_front();
}

// The field flag and background belong to one program instance, so they are reset with it;
// fieldRendered() later compares a pixel with this colour.
void World::start() {
    f = testing_support::makeProgram();
    f->load();
    fieldRendered = false;
    fieldBackground = forms::resolveColour(f->Pal ? f->Pal->picPal.backColor() : 0);
}

namespace {

// The favourites the soak lets pile up before it prefers deleting them.
constexpr int kFavouriteCap = 48;

// Settings files the soak starts from, with the favourites each must give.
struct StartFile {
    const char* contents;  // nullptr: no file
    std::vector<std::u16string> favourites;
};

const std::vector<StartFile>& startFiles() {
    static const std::vector<StartFile> files = {
        {nullptr, {}},
        {"[Favorites]\nNo.1=RGB(255,0,0)\nNo.2=hello\nNo.3=rgb(0,0,255)\n",
         {u"RGB(255,0,0)", u"rgb(0,0,255)"}},
        {"[Favorites]\r\nNo.1=RGB(1,2,3)\r\nNo.3=RGB(4,5,6)\r\n[Other]\r\nx=1\r\n", {u"RGB(1,2,3)"}},
        {"[Favorites]\nNo.1=\nNo.2=RGB(9,9,9)\n", {}},
    };
    return files;
}

using Event = Expected (*)(World&);

struct Choice {
    // Relative, not a percentage: the weights sum to 74.3 without the palette events and 93.3 with
    // them.
    double weight;
    Event event;
    bool needsPalette;
};

// The events and how often each comes; the order is part of a seed's stream.
const Choice kChoices[] = {
    {14, typeKey, false},     {6, editBox, false},         {10, dragBar, false},       {3, rightCheck, false},
    {5, chooseSystem, false}, {2, clickSwatch, false},     {4, copyLabel, false},      {10, paste, false},
    {3, sampleOption, false}, {4, editMenu, false},        {3, paletteMenu, false},    {1, minimise, false},
    {3, addFavourite, false}, {3, chooseFavourite, false}, {3, offerFavourite, false}, {0.3, restart, false},
    {8, pickField, true},     {6, dragPaletteBar, true},   {2, paletteOption, true},   {2, syncToggle, true},
    {1, paletteClose, true},
};

Event nextEvent(World& w) {
    // A minimised window takes no input: it can only be restored or closed.
    if (w.f->state() == forms::Form::State::Minimized) return w.chance(0.9) ? minimise : restart;
    const bool pal = w.paletteShown();
    double total = 0;
    for (const Choice& c : kChoices)
        if (pal || !c.needsPalette) total += c.weight;
    // The point is walked down the table until it turns negative: 17 less 14 leaves 3, less 6
    // gives -3, so editBox is chosen. Both loops must skip the same entries, or the total would
    // not fit the walk. If rounding leaves the point at zero or above, the last eligible event
    // stands.
    double at = std::uniform_real_distribution<double>(0, total)(w.rng);
    Event event = kChoices[0].event;
    for (const Choice& c : kChoices) {
        if (!pal && c.needsPalette) continue;
        event = c.event;
        if ((at -= c.weight) < 0) break;
    }
    if (event == addFavourite && w.f->Kaz >= kFavouriteCap) event = offerFavourite;
    return event;
}

// The seed also picks the start file, and the event count does not influence the draws, so a
// replay with a shorter count follows the same path.
std::string failureReport(const World& w, const Problems& problems) {
    std::ostringstream s;
    s << "soak seed " << w.cfg.seed << " broke at event " << w.number << " (after " << w.restarts
      << " restarts)\n"
      << "replay: velmora_soak --seed " << w.cfg.seed << " --events " << w.number + 1 << " --trace\n"
      << "last events:\n";
    for (const auto& e : w.recent) s << "  " << e << '\n';
    s << "broken:\n";
    for (const auto& p : problems) s << "  " << p << '\n';
    return s.str();
}

}  // namespace

SoakOutcome runSoak(const SoakConfig& config) {
    World w(config);
    SoakOutcome out;
    forms::setPlatform(&w.plat);
    const StartFile& sf = startFiles()[static_cast<size_t>(config.seed % startFiles().size())];
    // The temporary stream closes at the end of this statement, so the contents are on disk for
    // readFile below and for the program's start. Seed 6 takes entry 2 of the four.
    if (sf.contents) std::ofstream(config.folder / "velmora.ini", std::ios::binary) << sf.contents;
    w.plat.folder = config.folder.string();
    w.fileAtStart = readFile(config.folder / "velmora.ini");
    w.favourites = sf.favourites;
    w.handlesBaseline = forms::gdi::liveHandles();

    const auto t0 = std::chrono::steady_clock::now();
    w.start();
    w.beepsBefore = w.plat.beeps;
    w.messagesBefore = w.plat.messages.size();
    // An empty Expected leaves just the standing rules to check. Start-up's own beeps and messages
    // precede the marks above and are not counted; a failure here skips the loop and leaves
    // out.events at 0.
    if (const Problems p = check(w, {}); !p.empty()) {
        out.ok = false;
        out.report = failureReport(w, p);
    }
    for (w.number = 1; out.ok && w.number <= config.events; ++w.number) {
        w.beepsBefore = w.plat.beeps;
        w.messagesBefore = w.plat.messages.size();
        const Expected e = nextEvent(w)(w);
        const Problems p = check(w, e);
        w.fieldRendered = fieldRendered(w, e);
        if (e.favourites) w.favourites = *e.favourites;
        out.events = w.number;
        if (!p.empty()) {
            out.ok = false;
            out.report = failureReport(w, p);
        }
    }
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    out.restarts = w.restarts;
    // The program goes first, while its platform is still set; the platform lives inside w, so the
    // global pointer must be cleared before w is destroyed on return.
    if (w.f && w.f->loaded()) w.f->unload();
    w.f.reset();
    forms::setPlatform(nullptr);
    return out;
}

}  // namespace reliability
