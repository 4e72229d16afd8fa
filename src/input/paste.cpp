// Pasting: the "<<" button reads the clipboard's text and loads the colour it names.
// The notation is told by the first character alone (and a few fixed positions), never
// by parsing the whole text, so any text, however long or strange, is judged in one
// pass. Whatever fails ends in the one message; what was written before it stays.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/frmColor.h"
#include "app/texts.h"
#include "color/colortext.h"
#include "forms/failure.h"
#include "forms/platform.h"

namespace {

using Kind = forms::Failure::Kind;

// The 16-colour table of the classic QBColor function: the dark hues at 128, light
// grey, dark grey, then the bright hues at 255 and white. Packed 0x00BBGGRR.
constexpr std::array<int32_t, 16> kQBColors = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

struct ColourWord {
    std::u16string_view word;  // lower case
    int table;                 // entry of kQBColors
};

// The colour constants of Visual Basic source code, in the order they are tried.
constexpr std::array<ColourWord, 8> kColourWords = {{
    {u"vbblack", 0},
    {u"vbblue", 9},
    {u"vbgreen", 10},
    {u"vbcyan", 11},
    {u"vbred", 12},
    {u"vbmagenta", 13},
    {u"vbyellow", 14},
    {u"vbwhite", 15},
}};

constexpr size_t kLongestWord = 9;  // "vbmagenta"

[[noreturn]] void notSupported() { forms::fail(Kind::TypeMismatch, "clipboard text in no known notation"); }

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Only the blank U+0020 is removed, as the notations are written; tabs and line breaks
// stay and make the text unreadable.
std::u16string_view trimSpaces(std::u16string_view s) {
    const size_t first = s.find_first_not_of(u' ');
    if (first == std::u16string_view::npos) return {};
    const size_t last = s.find_last_not_of(u' ');
    return s.substr(first, last - first + 1);
}

int32_t tableColour(int k) {
    if (k < 0 || k >= static_cast<int>(kQBColors.size()))
        forms::fail(Kind::InvalidCall, "no such 16-colour entry");
    return kQBColors[static_cast<size_t>(k)];
}

// The table entry a colour word names, compared without regard to (ASCII) case. A text
// longer than every word cannot match, so a huge text is never lower-cased.
int wordTable(std::u16string_view t) {
    if (t.size() > kLongestWord) notSupported();
    std::u16string w(t);
    for (char16_t& c : w)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    for (const ColourWord& cw : kColourWords)
        if (w == cw.word) return cw.table;
    notSupported();
}

}  // namespace

void frmColor::cmdPaste_Click() {
    forms::Platform& p = forms::platform();
    bool taken = false;
    try {
        taken = p.clipboardHasText() && PasteText(p.clipboardText());
    } catch (const std::exception&) {
    }
    if (!taken) ShowNotAColour();
}

void frmColor::ShowNotAColour() {
    forms::platform().messageBox(kNotAColourText, forms::platform().appTitle(),
                                 forms::Platform::Icon::Exclamation);
}

bool frmColor::PasteText(std::u16string_view clip) {
    try {
        std::u16string_view t = trimSpaces(clip);
        if (!t.empty() && t.back() == u'&') t.remove_suffix(1);
        const char16_t c = t.empty() ? u'\0' : t.front();

        if (c == u'R' || c == u'r') {
            SplitRgb(t, true);
        } else if (c == u'&' || isDigit(c)) {
            if (t.size() >= 3 && t[0] == u'&' && (t[1] == u'H' || t[1] == u'h') && t[2] == u'8') {
                // A system code: the list entry enters system-colour mode, then the code
                // is resolved again on the swatch. The list stays on the code's entry.
                cmbSys.setListIndex(HexPairValue(t.substr(t.size() - 2)) + 1);
                LookToCol(t);
                return true;
            }
            GetPic(TextToLong(t));
        } else if (c == u'Q' || c == u'q') {
            // The number stands at characters 9 and 10: "QBColor(12)", "QBColor(7)".
            std::u16string_view n = t.size() > 8 ? t.substr(8, 2) : std::u16string_view();
            if (!n.empty() && n.back() == u')') n = n.substr(0, 1);
            LookToCol(DecText(static_cast<int64_t>(tableColour(TextToInt(n)))));
        } else if (c == u'V' || c == u'v') {
            LookToCol(DecText(static_cast<int64_t>(kQBColors[static_cast<size_t>(wordTable(t))])));
        } else if (c == u'#' && t.size() == 7) {
            for (size_t k = 0; k < 3; ++k)
                txtCol[k].setText(DecText(static_cast<int64_t>(HexPairValue(t.substr(1 + 2 * k, 2)))));
        } else {
            notSupported();
        }

        cmbSys.setListIndex(0);
        int16_t mode = 0;
        ColToPal(mode);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
