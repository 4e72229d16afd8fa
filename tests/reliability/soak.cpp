// The soak's event generator and its expectations. Each event is one thing a user can
// do, through the same user...() entry points the Qt view calls; after it, every rule
// of invariants.h is checked, together with what that particular event must have done
// (the value a bar position gives, the colour a pasted notation names, the favourite a
// confirmed deletion removed...). Beeps are predicted too: a beep nobody asked for is a
// failure that no handler trapped and that reached the event dispatcher.
#include "forms/gdi_testing.h"
#include "reliability/soak.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/texts.h"
#include "forms/headless.h"
#include "reliability/invariants.h"
#include "support/program_ptr.h"

namespace reliability {
namespace {

constexpr std::u16string_view kNotSupported = u"対応している形式ではありません。";
// The favourites the soak lets pile up before it prefers deleting them.
constexpr int kFavouriteCap = 48;

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

Rgb channelsOf(int32_t packed) { return {packed & 0xFF, (packed >> 8) & 0xFF, (packed >> 16) & 0xFF}; }

std::string str(Rgb c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// The 16-colour table by its rule: bit 0 blue, bit 1 green, bit 2 red; 1..6 at 128,
// 7 light grey, 8 dark grey, 9..14 at 255, 15 white.
Rgb tableColour(int n) {
    if (n == 0) return {};
    if (n == 7) return {192, 192, 192};
    if (n == 8) return {128, 128, 128};
    if (n == 15) return {255, 255, 255};
    const int hue = n < 8 ? n : n - 8;
    const int v = n < 8 ? 128 : 255;
    return {hue & 4 ? v : 0, hue & 2 ? v : 0, hue & 1 ? v : 0};
}

// The channel value a text a box takes ends as after its change handler: empty is 0,
// more than 255 is 255, "0" and a digit is that digit, any other number is rounded
// halves to even.
int settled(std::u16string_view t) {
    if (t.empty()) return 0;
    if (TextToReal(t) > 255) return 255;
    if (t.size() == 2 && t[0] == u'0') return t[1] - u'0';
    return TextToInt(t);
}

std::optional<std::string> readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> nonEmptyLines(const std::string& text) {
    std::vector<std::string> out;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) out.push_back(line);
    }
    return out;
}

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

class Soak {
public:
    explicit Soak(const SoakConfig& c) : cfg_(c), rng_(c.seed) {}

    SoakOutcome run();

private:
    using Event = void (Soak::*)();
    struct Choice {
        double weight;
        Event event;
        bool needsPalette;
    };

    // ---- running the program ----
    void start();
    void checkAfter();
    void checkNow();
    std::string failureReport(int64_t number) const;

    // ---- events ----
    void typeKey();
    void editBox();
    void dragBar();
    void rightCheck();
    void chooseSystem();
    void clickSwatch();
    void copyLabel();
    void paste();
    void sampleOption();
    void editMenu();
    void paletteMenu();
    void paletteClose();
    void minimise();
    void pickField();
    void dragPaletteBar();
    void paletteOption();
    void syncToggle();
    void addFavourite();
    void chooseFavourite();
    void offerFavourite();
    void restart();

    // ---- helpers ----
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }
    // Mostly whole numbers, sometimes halves (the rounding edge), sometimes any fraction.
    float coord(int lo, int hi) {
        const int whole = pick(lo, hi);
        const int r = pick(0, 9);
        if (r < 6) return static_cast<float>(whole);
        if (r < 8) return static_cast<float>(whole) + 0.5f;
        return static_cast<float>(whole) + static_cast<float>(pick(1, 99)) / 100.0f;
    }
    static std::string num(float v) {
        std::ostringstream s;
        s << v;
        return s.str();
    }
    void note(std::string what);
    void expect(bool ok, const std::string& what) {
        if (!ok) problems_.push_back(what);
    }
    Rgb col() const { return {f_->Col[0], f_->Col[1], f_->Col[2]}; }
    void expectColour(Rgb want, const std::string& why) {
        expect(col() == want, why + ": editor holds " + str(col()) + ", want " + str(want));
    }
    void expectList(int want, const std::string& why) {
        expect(f_->cmbSys.listIndex() == want, why + ": list shows entry " +
                                                   std::to_string(f_->cmbSys.listIndex()) + ", want " +
                                                   std::to_string(want));
    }
    bool palShown() const { return f_->Pal->isVisible(); }
    size_t fixedChannel() const {
        const frmPal& p = *f_->Pal;
        return p.optChk[0].value() ? 0 : p.optChk[1].value() ? 1 : 2;
    }
    // The colour a stored sample text (a &H form or a system code) loads into the editor,
    // and the list entry it leaves.
    Rgb storedColour(const std::u16string& s, int& list) const;
    Rgb sysColour(int n) const { return channelsOf(plat_.sysColours[static_cast<size_t>(n)]); }
    static Rgb favouriteColour(const std::u16string& caption);
    std::u16string randomJunk();

    SoakConfig cfg_;
    std::mt19937_64 rng_;
    forms::HeadlessPlatform plat_;
    testing_support::ProgramPtr f_;

    std::vector<std::u16string> favourites_;  // what the menus must hold
    std::optional<std::string> fileAtStart_;  // the settings file as this run found it
    int handlesBaseline_ = 0;
    bool fieldRendered_ = false;
    forms::Colour fieldBackground_ = 0;

    Moment moment_;
    int expectedBeeps_ = 0;
    int beepsBefore_ = 0;
    size_t messagesBefore_ = 0;
    int minMessages_ = 0, maxMessages_ = 0;
    Problems problems_;
    std::deque<std::string> recent_;
    int64_t number_ = 0;
    int restarts_ = 0;
};

void Soak::note(std::string what) {
    std::string line = "#" + std::to_string(number_) + " " + what;
    if (cfg_.trace) *cfg_.trace << line << '\n' << std::flush;
    recent_.push_back(std::move(line));
    if (recent_.size() > 40) recent_.pop_front();
}

void Soak::start() {
    f_ = testing_support::makeProgram();
    f_->load();
    fieldRendered_ = false;
    fieldBackground_ = forms::resolveColour(f_->Pal ? f_->Pal->picPal.backColor() : 0);
    moment_ = {};
}

Rgb Soak::storedColour(const std::u16string& s, int& list) const {
    if (s.substr(0, 3) == u"&H8") {
        const int n = HexPairValue(std::u16string_view(s).substr(s.size() - 2));
        list = n + 1;
        return sysColour(n);
    }
    list = 0;
    return channelsOf(TextToLong(s));
}

Rgb Soak::favouriteColour(const std::u16string& caption) {
    const auto parts = SplitRgbParts(caption);
    return {settled(parts[0]), settled(parts[1]), settled(parts[2])};
}

// ---- the events ----

void Soak::typeKey() {
    const auto k = static_cast<size_t>(pick(0, 2));
    forms::TextBox& box = f_->txtCol[k];
    const std::u16string before = box.text();
    const int caret = pick(0, static_cast<int>(before.size()));
    box.setSelStart(caret);  // the user clicks into the box
    char16_t c;
    const int r = pick(0, 99);
    if (r < 55)
        c = static_cast<char16_t>(u'0' + pick(0, 9));
    else if (r < 75)
        c = 8;
    else if (r < 85)
        c = u"aZx-+. ,"[pick(0, 7)];
    else if (r < 90)
        c = 22;  // Ctrl+V arrives as a character
    else if (r < 95)
        c = 13;
    else
        c = u"５あ€"[pick(0, 2)];
    note("type box " + std::to_string(k) + " code " + std::to_string(static_cast<int>(c)) + " at " +
         std::to_string(caret) + " into " + show(before));

    const bool digit = c >= u'0' && c <= u'9';
    std::optional<std::u16string> after;  // the text the character makes, if it reaches the box
    if (digit) {
        std::u16string t = before;
        t.insert(static_cast<size_t>(caret), 1, c);
        if (t.size() > 3)
            expectedBeeps_ = 1;  // the box is full
        else
            after = t;
    } else if (c == 8) {
        std::u16string t = before;
        if (caret > 0) t.erase(static_cast<size_t>(caret - 1), 1);
        after = t;
    } else {
        expectedBeeps_ = 1;  // refused by the key-press handler
    }
    box.userType(c);
    expectList(0, "a typed key selects entry 0");
    if (after)
        expect(f_->Col[k] == settled(*after),
               "typing gives " + show(*after) + " but Col is " + std::to_string(f_->Col[k]));
}

void Soak::editBox() {
    const auto k = static_cast<size_t>(pick(0, 2));
    std::u16string t;
    const int r = pick(0, 99);
    if (r < 25) {
        // everything deleted
    } else if (r < 80) {
        const int n = pick(1, 3);
        for (int i = 0; i < n; ++i) t += static_cast<char16_t>(u'0' + pick(0, 9));
    } else if (r < 88) {
        const int n = pick(4, 6);
        for (int i = 0; i < n; ++i) t += static_cast<char16_t>(u'0' + pick(0, 9));
    } else {
        // Texts no box takes, and numbers that are not plain digits, which it does.
        static const char16_t* junk[] = {u" 1", u"-5",  u"1a",  u"+7", u"１", u"0x1", u"12 ",
                                         u"٣",  u"1.5", u"2.5", u"0.", u"0 ", u".5",  u"9.9"};
        t = junk[pick(0, 13)];
    }
    const int caret = pick(0, static_cast<int>(t.size()));
    note("edit box " + std::to_string(k) + " to " + show(t));
    const Rgb before = col();
    const int list = f_->cmbSys.listIndex();
    const bool fits = ChannelBoxTakes(t) && t.size() <= 3;
    if (!fits) expectedBeeps_ = 1;
    f_->txtCol[k].userEdit(t, caret);
    expectList(list, "an edit without a key-press leaves the list");
    if (fits)
        expect(f_->Col[k] == settled(t), "edit to " + show(t) + " gives Col " + std::to_string(f_->Col[k]));
    else
        expectColour(before, "a refused edit");
}

void Soak::dragBar() {
    const auto k = static_cast<size_t>(pick(0, 2));
    auto barX = [this]() -> float {
        if (chance(0.1)) {
            static const float edges[] = {0,    7,     14.5f,   15,     3810,   3824.5f,
                                          3825, -0.5f, 3824.4f, 1.0e7f, -1.0e7f};
            return edges[pick(0, 10)];
        }
        return coord(-500, 4500);
    };
    auto value = [](float x) {
        if (x > 0 && x < 3825) return static_cast<int>(static_cast<int64_t>(std::nearbyint(double{x})) / 15);
        return x >= 3825 ? 255 : 0;
    };
    const int16_t button = static_cast<int16_t>(std::array{1, 2, 4}[static_cast<size_t>(pick(0, 2))]);
    float x = barX();
    const float y = coord(-100, 400);
    std::string what = "bar " + std::to_string(k) + " press " + std::to_string(button) + " at " + num(x);
    const int listBefore = f_->cmbSys.listIndex();
    int want = value(x);
    bool inside = x > 0 && x < 3825;
    const int moves = pick(0, 6);
    std::vector<std::pair<int16_t, float>> path;
    for (int i = 0; i < moves; ++i) {
        const int16_t held = chance(0.85) ? button : 0;
        const float nx = chance(0.7) ? std::clamp(x + coord(-400, 400), -1.0e7f, 1.0e7f) : barX();
        path.emplace_back(held, nx);
        what += held ? ", drag to " + num(nx) : ", hover at " + num(nx);
    }
    note(what);
    f_->lblCol[k].userMouseDown(button, static_cast<int16_t>(pick(0, 7)), x, y);
    for (auto [held, nx] : path) {
        f_->lblCol[k].userMouseMove(held, 0, nx, y);
        if (held) {
            want = value(nx);
            inside = inside || (nx > 0 && nx < 3825);
        }
    }
    expect(f_->Col[k] == want,
           "bar drag ends at Col " + std::to_string(f_->Col[k]) + ", want " + std::to_string(want));
    expectList(inside ? 0 : listBefore, "bar positions inside the bar select entry 0, the ends do not");
}

void Soak::rightCheck() {
    const auto k = static_cast<size_t>(pick(0, 2));
    const int16_t button = static_cast<int16_t>(chance(0.7) ? 2 : pick(0, 1) ? 1 : 4);
    const bool edit = chance(0.6);
    std::u16string t;
    for (int i = pick(1, 3); i > 0; --i) t += static_cast<char16_t>(u'0' + pick(0, 9));
    note("box " + std::to_string(k) + " button " + std::to_string(button) + " press" +
         (edit ? ", menu paste " + show(t) : std::string()) + ", release");
    const int listBefore = f_->cmbSys.listIndex();
    const int old = f_->Col[k];
    forms::TextBox& box = f_->txtCol[k];
    box.userMouseDown(button, 0, 100, 100);
    if (edit) box.userEdit(t, static_cast<int>(t.size()));
    box.userMouseUp(button, 0, 100, 100);
    const bool changed = button == 2 && f_->Col[k] != old;
    expectList(changed ? 0 : listBefore, "the right-button check");
}

void Soak::chooseSystem() {
    const int i = pick(0, 25);
    note("choose list entry " + std::to_string(i));
    const Rgb before = col();
    const int listBefore = f_->cmbSys.listIndex();
    f_->cmbSys.userSelect(i);
    expectList(i, "choosing an entry");
    if (i == listBefore)
        expectColour(before, "choosing the entry shown");
    else if (i > 0)
        expectColour(sysColour(i - 1), "system colour " + std::to_string(i - 1));
    else
        expectColour(before, "entry 0 keeps the channels");
    expect(f_->cmbSys.hasFocus(), "the list has the focus after choosing");
}

void Soak::clickSwatch() {
    note("click the swatch");
    const Rgb before = col();
    f_->picLook.userClick();
    expectList(0, "the swatch click");
    expectColour(before, "the swatch click keeps the channels");
}

void Soak::copyLabel() {
    const int i = pick(0, 2);
    const auto button = static_cast<int16_t>(std::array{1, 2, 4}[static_cast<size_t>(pick(0, 2))]);
    const bool locked = chance(0.05);
    const bool other = chance(0.2);
    note("copy label " + std::to_string(i) + " button " + std::to_string(button) +
         (locked ? " (clipboard held)" : "") + (other ? " (a picture on the clipboard)" : ""));
    if (other) {
        plat_.clipText.reset();
        plat_.clipHasOther = true;
    }
    const auto clipBefore = plat_.clipText;
    const std::u16string want = f_->CopyText[static_cast<size_t>(i)];
    plat_.clipLocked = locked;
    if (locked) expectedBeeps_ = 1;
    f_->lblCopy[static_cast<size_t>(i)].userMouseDown(button, 0, 10, 10);
    if (locked) {
        expect(plat_.clipText == clipBefore, "a held clipboard is left alone");
    } else {
        expect(plat_.clipText == want,
               "the clipboard holds " + show(plat_.clipText.value_or(u"<nothing>")) + ", want " + show(want));
        expect(!plat_.clipHasOther, "copying empties the clipboard of other formats");
    }
    moment_.pressedCopy = i;
    checkNow();
    f_->lblCopy[static_cast<size_t>(i)].userMouseUp(button, 0, 10, 10);
    moment_.pressedCopy = -1;
    plat_.clipLocked = false;
}

std::u16string Soak::randomJunk() {
    static const std::u16string alphabet = u"RGBrgb(),&Hh#0123456789abcdefABCDEFQqVv -+.\r\n\t８あ";
    const int r = pick(0, 9);
    std::u16string t;
    auto digits = [this](int n, bool hex) {
        std::u16string d;
        for (int i = 0; i < n; ++i)
            d += (hex ? u"0123456789ABCDEFabcdefG" : u"0123456789")[pick(0, hex ? 22 : 9)];
        return d;
    };
    switch (r) {
        case 0:
            t = u"RGB(" + digits(pick(0, 4), false) + (chance(0.5) ? u", " : u",") +
                digits(pick(0, 3), false) + u"," + digits(pick(0, 3), false) + (chance(0.3) ? u",1)" : u")");
            break;
        case 1:
            t = (chance(0.5) ? u"&H" : u"&h") + digits(pick(0, 12), true) + (chance(0.3) ? u"&&" : u"");
            break;
        case 2:
            t = u"#" + digits(pick(0, 9), true);
            break;
        case 3:
            t = (chance(0.5) ? u"QBColor(" : u"q") + digits(pick(0, 4), false) + u")";
            break;
        case 4:
            t = u"vb" + std::u16string(chance(0.5) ? u"Orange" : u"RED ");
            break;
        case 5:
            t = digits(pick(1, 14), false) + (chance(0.5) ? u".5" : u"");
            break;
        case 6:
            if (chance(0.05)) {
                // A huge text: the parser must judge it in one pass.
                t = std::u16string(1, u"R&#Qv9"[pick(0, 5)]) +
                    std::u16string(static_cast<size_t>(pick(1000, 50000)), u"9,F"[pick(0, 2)]);
                break;
            }
            [[fallthrough]];
        default:
            for (int n = pick(0, 16); n > 0; --n)
                t += alphabet[static_cast<size_t>(pick(0, static_cast<int>(alphabet.size()) - 1))];
    }
    return t;
}

void Soak::paste() {
    // What the clipboard holds, and what pasting it must give when that is known.
    std::optional<Rgb> want;
    int wantList = 0;
    bool fails = false;
    std::string what;
    plat_.clipHasOther = false;
    const int r = pick(0, 99);
    auto spaced = [this](std::u16string t) {
        if (chance(0.2)) t = u"  " + t + u" ";
        return t;
    };
    if (r < 20) {
        const auto i = static_cast<size_t>(pick(0, 2));
        std::u16string t = f_->CopyText[i];
        if (i == 1 && chance(0.3)) t += u"&";
        plat_.clipText = spaced(t);
        if (i == 1 && f_->SysMode) {
            wantList = f_->cmbSys.listIndex();
            want = sysColour(wantList - 1);
        } else {
            want = col();
        }
        what = "paste the copy text " + std::to_string(i);
    } else if (r < 55) {
        const Rgb c{pick(0, 255), pick(0, 255), pick(0, 255)};
        const int32_t packed = PackColor(c.r, c.g, c.b);
        const int form = pick(0, 6);
        std::u16string t;
        want = c;
        switch (form) {
            case 0:
                t = RgbForm(c.r, c.g, c.b);
                if (chance(0.3)) t[0] = u'r';
                break;
            case 1:
                t = HexForm(c.r, c.g, c.b);
                if (chance(0.3)) t[1] = u'h';
                if (chance(0.3)) t += u"&";
                break;
            case 2:
                t = DecText(int64_t{packed});
                break;
            case 3: {
                t = HtmlForm(c.r, c.g, c.b);
                if (chance(0.5))
                    for (char16_t& ch : t)
                        if (ch >= u'A' && ch <= u'F') ch = static_cast<char16_t>(ch - u'A' + u'a');
                break;
            }
            case 4: {
                const int n = pick(0, 15);
                t = (chance(0.5) ? u"QBColor(" : u"qbcolor(") + DecText(int64_t{n}) + u")";
                want = tableColour(n);
                break;
            }
            case 5: {
                static const char16_t* words[] = {u"vbBlack", u"vbBlue",    u"vbGreen",  u"vbCyan",
                                                  u"VBRED",   u"vbmagenta", u"vbYellow", u"vbWhite"};
                static const int table[] = {0, 9, 10, 11, 12, 13, 14, 15};
                const int w = pick(0, 7);
                t = words[w];
                want = tableColour(table[w]);
                break;
            }
            default: {
                const int n = pick(0, 24);
                t = SysCodeText(n);
                want = sysColour(n);
                wantList = n + 1;
            }
        }
        plat_.clipText = spaced(t);
        what = "paste " + show(*plat_.clipText);
    } else if (r < 93) {
        plat_.clipText = randomJunk();
        what = "paste junk " + (plat_.clipText->size() > 60 ? show(plat_.clipText->substr(0, 60)) + "..."
                                                            : show(*plat_.clipText));
    } else if (r < 97) {
        plat_.clipText.reset();
        plat_.clipHasOther = chance(0.5);
        fails = true;
        what = plat_.clipHasOther ? "paste with a picture on the clipboard" : "paste with an empty clipboard";
    } else {
        plat_.clipText = RgbForm(1, 2, 3);
        plat_.clipLocked = true;
        fails = true;
        what = "paste while another program holds the clipboard";
    }
    note(what);
    const Rgb before = col();
    const int listBefore = f_->cmbSys.listIndex();
    if (want) {
        maxMessages_ = 0;
    } else if (fails) {
        minMessages_ = maxMessages_ = 1;
    } else {
        maxMessages_ = 1;
    }
    f_->cmdPaste.userClick();
    plat_.clipLocked = false;
    if (want) {
        expectColour(*want, "pasting a known notation");
        expectList(wantList, "pasting a known notation");
    } else if (fails) {
        expectColour(before, "a failed paste");
        expectList(listBefore, "a failed paste");
    }
}

void Soak::sampleOption() {
    const int i = pick(0, 1);
    note("sample target " + std::string(i == 0 ? "ForeColor" : "BackColor"));
    const bool changes = !f_->optSel[static_cast<size_t>(i)].value();
    const Rgb before = col();
    const int listBefore = f_->cmbSys.listIndex();
    int list = 0;
    const Rgb want = storedColour(i == 0 ? f_->ForeStr : f_->BackStr, list);
    f_->optSel[static_cast<size_t>(i)].userClick();
    expect(f_->optSel[static_cast<size_t>(i)].value(), "the chosen target is selected");
    if (changes) {
        expectColour(want, "the new target's colour loads into the editor");
        expectList(list, "the new target's colour");
    } else {
        expectColour(before, "choosing the present target");
        expectList(listBefore, "choosing the present target");
    }
}

void Soak::editMenu() {
    const int which = pick(0, 4);
    static const char* names[] = {"swap", "fill with fore", "fill with back", "clear text", "reset"};
    note(std::string("edit menu: ") + names[which]);
    const std::u16string fore = f_->ForeStr, back = f_->BackStr;
    const bool targetFore = f_->optSel[0].value();
    const Rgb before = col();
    const int listBefore = f_->cmbSys.listIndex();
    int list = 0;
    switch (which) {
        case 0: {
            const Rgb want = storedColour(targetFore ? back : fore, list);
            f_->mnuEditSwap.userClick();
            expect(f_->ForeStr == back && f_->BackStr == fore, "swap leaves " + show(f_->ForeStr) + " / " +
                                                                   show(f_->BackStr) + " from " + show(fore) +
                                                                   " / " + show(back));
            const forms::Colour other = targetFore ? f_->txtLook.backColor() : f_->txtLook.foreColor();
            expect(forms::resolveColour(other) == forms::resolveColour(TextToLong(targetFore ? fore : back)),
                   "swap gives the other colour the old target's");
            expectColour(want, "swap loads the other colour");
            expectList(list, "swap");
            break;
        }
        case 1:
        case 2: {
            // Fill with fore: the back colour takes the fore's; fill with back: the reverse.
            const bool withFore = which == 1;
            const std::u16string& src = withFore ? fore : back;
            const bool loads = withFore ? !targetFore : targetFore;
            const Rgb want = loads ? storedColour(src, list) : before;
            if (withFore)
                f_->mnuEditFore.userClick();
            else
                f_->mnuEditBack.userClick();
            const forms::Colour filled = withFore ? f_->txtLook.backColor() : f_->txtLook.foreColor();
            expect(forms::resolveColour(filled) == forms::resolveColour(TextToLong(src)), "fill colour");
            expect(f_->ForeStr == src && f_->BackStr == src,
                   "fill leaves " + show(f_->ForeStr) + " / " + show(f_->BackStr));
            expectColour(want, "fill");
            expectList(loads ? list : listBefore, "fill");
            break;
        }
        case 3:
            f_->mnuEditCls.userClick();
            expect(f_->txtLook.text().empty(), "clear empties the sample text");
            expectColour(before, "clear keeps the colour");
            break;
        default:
            f_->mnuEditDefault.userClick();
            expect(f_->txtLook.text() == ResetSampleText(), "reset text");
            expectColour({}, "reset");
            expectList(0, "reset");
            expect(f_->optSel[1].value(), "reset selects BackColor");
            expect(f_->ForeStr == u"&H00FFFFC0" && f_->BackStr == u"&H00000000", "reset texts");
            expect(f_->txtLook.foreColor() == 0x00FFFFC0 && f_->txtLook.backColor() == 0, "reset colours");
            expect(f_->Pal->optChk[0].value(), "reset fixes the palette on red");
    }
}

void Soak::paletteMenu() {
    note("view menu: palette");
    const bool was = f_->mnuVisPal.checked();
    f_->mnuVisPal.userClick();
    expect(f_->mnuVisPal.checked() != was, "the palette item's check mark flips");
    if (!was) {
        expect(palShown(), "the palette opens");
        expect(f_->Pal->left() == f_->left() + f_->width() && f_->Pal->top() == f_->top(),
               "the palette stands against the main window's right edge");
        expect(f_->Pal->Kosa == f_->Col[fixedChannel()], "opening reads the fixed channel");
        fieldRendered_ = true;
    } else {
        expect(!f_->Pal->isVisible(), "the palette closes");
    }
}

void Soak::paletteClose() {
    const int how = pick(0, 2);
    static const char* names[] = {"Hide", "Esc", "close box"};
    note(std::string("palette: ") + names[how]);
    frmPal& p = *f_->Pal;
    if (how == 0)
        p.cmdHide.userClick();
    else if (how == 1)
        p.userEscape();
    else
        p.userClose();
    expect(!p.isVisible() && p.loaded() && !f_->mnuVisPal.checked(), "closing the palette only hides it");
}

void Soak::minimise() {
    if (f_->state() == forms::Form::State::Normal) {
        note("minimise the main window");
        f_->userMinimize();
        expect(!f_->Pal->isVisible(), "the palette hides with the main window");
    } else {
        note("restore the main window");
        f_->userRestore();
        expect(f_->Pal->isVisible() == f_->mnuVisPal.checked(),
               "the palette comes back with the main window");
    }
}

void Soak::pickField() {
    frmPal& p = *f_->Pal;
    auto fieldCoord = [this]() -> float {
        if (chance(0.1)) {
            static const float edges[] = {-1, -0.5f, 0, 126, 126.5f, 127, 127.5f, 128, 150};
            return edges[pick(0, 8)];
        }
        return chance(0.85) ? coord(0, 126) : coord(-20, 150);
    };
    // The colour the field shows under a point, -1 off the image.
    auto under = [&p](float x, float y) {
        const auto rx = static_cast<int>(std::nearbyint(double{x})),
                   ry = static_cast<int>(std::nearbyint(double{y}));
        return p.picPal.image().pixel(rx, ry);
    };
    const auto button = static_cast<int16_t>(pick(1, 2));
    float x = fieldCoord(), y = fieldCoord();
    note("palette field press " + std::to_string(button) + " at " + num(x) + "," + num(y));
    Rgb want = col();
    const forms::Colour c = under(x, y);
    if (c != -1) want = channelsOf(c);
    p.picPal.userMouseDown(button, 0, x, y);
    expectList(0, "a press on the field");
    expectColour(want, "the picked colour");
    if (c != -1)
        expect(p.lblInfo.caption() == RgbForm(want.r, want.g, want.b), "the field's info line after a pick");
    for (int moves = pick(0, 8); moves > 0; --moves) {
        const int16_t held = chance(0.9) ? button : 0;
        x = chance(0.8) ? std::clamp(x + coord(-12, 12), -30.0f, 160.0f) : fieldCoord();
        y = chance(0.8) ? std::clamp(y + coord(-12, 12), -30.0f, 160.0f) : fieldCoord();
        note(std::string(held ? "  drag" : "  hover") + " to " + num(x) + "," + num(y));
        if (held && x >= 0 && x <= 127 && y >= 0 && y <= 127) {
            const forms::Colour m = under(x, y);
            if (m != -1) want = channelsOf(m);
        }
        p.picPal.userMouseMove(held, 0, x, y);
        expectColour(want, "dragging on the field");
    }
    p.picPal.userMouseUp(button, 0, x, y);
    expect(p.lblInfo.caption() == u"RGB(Red,Green,Blue)", "the info line after the release");
}

void Soak::dragPaletteBar() {
    frmPal& p = *f_->Pal;
    auto kosaOf = [](float x) {
        const double twice = std::nearbyint(2.0 * double{x});
        return static_cast<int>(std::clamp(static_cast<int64_t>(std::clamp(twice, -1.0e9, 1.0e9)) / 15,
                                           int64_t{0}, int64_t{255}));
    };
    const auto button = static_cast<int16_t>(pick(1, 2));
    float x = coord(-300, 2300);
    note("palette bar press at " + num(x));
    p.lblBar.userMouseDown(button, 0, x, 100);
    fieldRendered_ = true;
    expectList(0, "a press on the palette bar");
    const size_t k = fixedChannel();
    int want = kosaOf(x);
    expect(p.Kosa == want,
           "palette bar sets Kosa " + std::to_string(p.Kosa) + ", want " + std::to_string(want));
    for (int moves = pick(0, 6); moves > 0; --moves) {
        const int16_t held = chance(0.85) ? button : 0;
        x = chance(0.7) ? x + coord(-300, 300) : coord(-300, 2300);
        note(std::string(held ? "  drag" : "  hover") + " to " + num(x));
        p.lblBar.userMouseMove(held, 0, x, 100);
        if (held) want = kosaOf(x);
    }
    expect(p.Kosa == want,
           "palette bar drag ends at Kosa " + std::to_string(p.Kosa) + ", want " + std::to_string(want));
    expect(f_->Col[k] == want, "the fixed channel follows the palette bar");
}

void Soak::paletteOption() {
    const auto k = static_cast<size_t>(pick(0, 2));
    note("palette fixes channel " + std::to_string(k));
    frmPal& p = *f_->Pal;
    const bool changes = !p.optChk[k].value();
    p.optChk[k].userClick();
    if (changes) {
        expect(p.Kosa == f_->Col[k], "choosing the fixed channel reads its box");
        fieldRendered_ = true;
    }
}

void Soak::syncToggle() {
    note("palette sync toggle");
    frmPal& p = *f_->Pal;
    const int was = p.chkRefresh.value();
    p.chkRefresh.userClick();
    expect(p.chkRefresh.value() == 1 - was, "the sync toggle flips");
}

void Soak::addFavourite() {
    note("add favourite " + show(f_->CopyText[0]));
    favourites_.push_back(f_->CopyText[0]);
    f_->mnuFavAdd.userClick();
    expect(f_->oKini == 1, "adding marks the favourites changed");
}

void Soak::chooseFavourite() {
    const int i = pick(0, f_->Kaz);
    note("choose favourite " + std::to_string(i));
    const Rgb before = col();
    const int listBefore = f_->cmbSys.listIndex();
    f_->mnuFavSelList.userClick(i);
    if (i > 0 && i <= static_cast<int>(favourites_.size())) {
        expectColour(favouriteColour(favourites_[static_cast<size_t>(i - 1)]), "the chosen favourite");
        expectList(0, "a chosen favourite");
    } else {
        expectColour(before, "the placeholder");
        expectList(listBefore, "the placeholder");
    }
}

void Soak::offerFavourite() {
    const int i = pick(0, f_->Kaz);
    const int action = pick(0, 4);
    const bool tryMain = chance(0.3);
    static const char* names[] = {"OK", "Cancel", "Esc", "Enter", "close box"};
    note("offer favourite " + std::to_string(i) + " for deletion, then " + names[action] +
         (tryMain ? " (after trying the main window)" : ""));
    const Rgb before = col();
    const int listBefore = f_->cmbSys.listIndex();
    bool shown = false;
    plat_.onModal = [&](forms::Form& form) {
        shown = true;
        frmDel& d = *f_->Del;
        if (i < 1 || i > static_cast<int>(favourites_.size())) {
            expect(false, "the dialog opened for item " + std::to_string(i));
            d.cmdCancel.userClick();
            return;
        }
        expect(&form == &d, "the deletion dialog is the modal form");
        const std::u16string& caption = favourites_[static_cast<size_t>(i - 1)];
        expect(d.caption() == caption, "dialog caption " + show(d.caption()) + ", want " + show(caption));
        const Rgb c = favouriteColour(caption);
        expect(d.picDel.backColor() == PackColor(c.r, c.g, c.b), "the dialog's swatch");
        expect(d.cmdCancel.hasFocus(), "Cancel has the focus when the dialog opens");
        expect(f_->Lindex == i, "Lindex names the offered favourite");
        if (tryMain) {
            // The main window takes no input while the dialog is shown.
            const int16_t kaz = f_->Kaz;
            const Rgb now = col();
            const bool palChecked = f_->mnuVisPal.checked();
            f_->mnuFavAdd.userClick();
            f_->txtCol[0].userType(u'5');
            f_->cmbSys.userSelect(3);
            f_->lblCol[1].userMouseDown(1, 0, 1000, 0);
            f_->mnuFavSelList.userClick(1);
            f_->cmdPaste.userClick();
            f_->mnuVisPal.userClick();
            expect(f_->Kaz == kaz && col() == now && f_->cmbSys.listIndex() == listBefore &&
                       f_->mnuVisPal.checked() == palChecked,
                   "the main window reacted while the dialog was shown");
        }
        switch (action) {
            case 0:
                d.cmdOk.userClick();
                break;
            case 1:
                d.cmdCancel.userClick();
                break;
            case 2:
                d.userEscape();
                break;
            case 3:
                d.userEnter();
                break;
            default:
                d.userClose();
        }
        expect(!d.isVisible() && d.loaded(), "every way out of the dialog hides it");
    };
    if (i > 0) expectedBeeps_ = 1;
    f_->mnuFavDelList.userClick(i);
    plat_.onModal = nullptr;
    expect(shown == (i > 0), "the dialog opens for a favourite, never for the placeholder");
    if (shown && action == 0) favourites_.erase(favourites_.begin() + (i - 1));
    expectColour(before, "offering a favourite leaves the editor");
    expectList(listBefore, "offering a favourite leaves the list");
}

void Soak::restart() {
    const int how = pick(0, 2);
    static const char* names[] = {"Quit button", "Quit menu item", "close box"};
    note(std::string("close by the ") + names[how] + " and start again");
    const bool changed = f_->oKini == 1;
    if (how == 0)
        f_->cmdEnd.userClick();
    else if (how == 1)
        f_->mnuEditEnd.userClick();
    else
        f_->userClose();
    expect(!f_->loaded() && !f_->Pal->loaded() && !f_->Del->loaded(), "closing unloads every window");
    f_.reset();
    expect(forms::gdi::liveHandles() == handlesBaseline_,
           "GDI handles left after closing: " + std::to_string(forms::gdi::liveHandles() - handlesBaseline_));

    const std::filesystem::path ini = cfg_.folder / "velmora.ini";
    const std::optional<std::string> now = readFile(ini);
    if (!changed) {
        expect(now == fileAtStart_, "closing without a change touched the settings file");
    } else if (favourites_.empty()) {
        expect(!now, "with no favourites left the settings file is gone");
    } else if (!now) {
        expect(false, "the settings file is missing after a save");
    } else {
        std::vector<std::string> want = {"[Favorites]"};
        for (size_t n = 0; n < favourites_.size(); ++n)
            want.push_back("No." + std::to_string(n + 1) + "=" + forms::toUtf8(favourites_[n]));
        expect(nonEmptyLines(*now) == want, "the saved settings file holds something else:\n" + *now);
    }
    fileAtStart_ = now;
    start();
    ++restarts_;
    expect(favoriteCaptions(*f_) == favourites_, "the favourites read back differ from those saved");
    expect(f_->oKini == 0, "a fresh start has no changed favourites");
}

// ---- checking ----

void Soak::checkNow() {
    for (std::string& s : stateProblems(*f_, moment_)) problems_.push_back(std::move(s));
    if (f_->Pal) {
        if (!fieldRendered_ && f_->Pal->picPal.image().pixel(0, 0) != fieldBackground_) fieldRendered_ = true;
        if (fieldRendered_)
            for (std::string& s : fieldProblems(*f_->Pal)) problems_.push_back(std::move(s));
    }
    if (favoriteCaptions(*f_) != favourites_) {
        std::string s = "the favourites menus hold";
        for (const auto& c : favoriteCaptions(*f_)) s += " " + show(c);
        s += "; want";
        for (const auto& c : favourites_) s += " " + show(c);
        problems_.push_back(s);
    }
}

void Soak::checkAfter() {
    checkNow();
    const int beeps = plat_.beeps - beepsBefore_;
    if (beeps != expectedBeeps_)
        problems_.push_back(std::to_string(beeps) + " beeps, want " + std::to_string(expectedBeeps_) +
                            (beeps > expectedBeeps_ ? " (a failure reached the event dispatcher)" : ""));
    const size_t messages = plat_.messages.size() - messagesBefore_;
    if (static_cast<int>(messages) < minMessages_ || static_cast<int>(messages) > maxMessages_)
        problems_.push_back(std::to_string(messages) + " message boxes, want " +
                            std::to_string(minMessages_) +
                            (maxMessages_ != minMessages_ ? " to " + std::to_string(maxMessages_) : ""));
    for (size_t m = messagesBefore_; m < plat_.messages.size(); ++m) {
        const auto& msg = plat_.messages[m];
        if (msg.text != kNotSupported || msg.icon != forms::Platform::Icon::Exclamation)
            problems_.push_back("unexpected message " + show(msg.text));
    }
}

std::string Soak::failureReport(int64_t number) const {
    std::ostringstream s;
    s << "soak seed " << cfg_.seed << " broke at event " << number << " (after " << restarts_
      << " restarts)\n"
      << "replay: velmora_soak --seed " << cfg_.seed << " --events " << number + 1 << " --trace\n"
      << "last events:\n";
    for (const auto& e : recent_) s << "  " << e << '\n';
    s << "broken:\n";
    for (const auto& p : problems_) s << "  " << p << '\n';
    return s.str();
}

SoakOutcome Soak::run() {
    SoakOutcome out;
    forms::setPlatform(&plat_);
    const StartFile& sf = startFiles()[static_cast<size_t>(cfg_.seed % startFiles().size())];
    if (sf.contents) std::ofstream(cfg_.folder / "velmora.ini", std::ios::binary) << sf.contents;
    plat_.folder = cfg_.folder.string();
    fileAtStart_ = readFile(cfg_.folder / "velmora.ini");
    favourites_ = sf.favourites;
    handlesBaseline_ = forms::gdi::liveHandles();

    const std::vector<Choice> choices = {
        {14, &Soak::typeKey, false},       {6, &Soak::editBox, false},
        {10, &Soak::dragBar, false},       {3, &Soak::rightCheck, false},
        {5, &Soak::chooseSystem, false},   {2, &Soak::clickSwatch, false},
        {4, &Soak::copyLabel, false},      {10, &Soak::paste, false},
        {3, &Soak::sampleOption, false},   {4, &Soak::editMenu, false},
        {3, &Soak::paletteMenu, false},    {1, &Soak::minimise, false},
        {3, &Soak::addFavourite, false},   {3, &Soak::chooseFavourite, false},
        {3, &Soak::offerFavourite, false}, {0.3, &Soak::restart, false},
        {8, &Soak::pickField, true},       {6, &Soak::dragPaletteBar, true},
        {2, &Soak::paletteOption, true},   {2, &Soak::syncToggle, true},
        {1, &Soak::paletteClose, true},
    };

    const auto t0 = std::chrono::steady_clock::now();
    start();
    problems_.clear();
    checkNow();
    if (!problems_.empty()) {
        out.ok = false;
        out.report = failureReport(0);
    }
    for (number_ = 1; out.ok && number_ <= cfg_.events; ++number_) {
        problems_.clear();
        expectedBeeps_ = 0;
        minMessages_ = maxMessages_ = 0;
        beepsBefore_ = plat_.beeps;
        messagesBefore_ = plat_.messages.size();

        Event event;
        if (f_->state() == forms::Form::State::Minimized) {
            // A minimised window takes no input: it can only be restored or closed.
            event = chance(0.9) ? &Soak::minimise : &Soak::restart;
        } else {
            const bool pal = palShown();
            double total = 0;
            for (const Choice& c : choices)
                if (pal || !c.needsPalette) total += c.weight;
            double at = std::uniform_real_distribution<double>(0, total)(rng_);
            event = choices.front().event;
            for (const Choice& c : choices) {
                if (!pal && c.needsPalette) continue;
                event = c.event;
                if ((at -= c.weight) < 0) break;
            }
            if (event == &Soak::addFavourite && f_->Kaz >= kFavouriteCap) event = &Soak::offerFavourite;
        }
        (this->*event)();
        checkAfter();
        out.events = number_;
        if (!problems_.empty()) {
            out.ok = false;
            out.report = failureReport(number_);
        }
    }
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    out.restarts = restarts_;
    if (f_ && f_->loaded()) f_->unload();
    f_.reset();
    forms::setPlatform(nullptr);
    return out;
}

}  // namespace

SoakOutcome runSoak(const SoakConfig& config) {
    Soak soak(config);
    return soak.run();
}

}  // namespace reliability
