/*
 * Turns palette bytes into colours and names and back, and reads the channels out of an RGB text,
 * all in memory with no state kept between calls. Parse cuts the input into lines, checks the
 * first against the header itself and hands each later one to ReadLine, which adds to the same
 * Parsed or returns a Fault that ends the reading. Write goes the other way, AppendChannel and
 * AppendName laying out each line so that ReadLine takes it. FavoriteColour is independent of
 * both.
 */
#include "favorites/gpl.h"

#include "forms/text.h"

namespace gpl {

namespace {

constexpr std::string_view kHeader = "GIMP Palette";

bool Blank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && Blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && Blank(s.back())) s.remove_suffix(1);
    return s;
}

bool Digit(char c) { return c >= '0' && c <= '9'; }

// One line's verdict: a colour (into `out`), nothing to keep, or a fault.
Fault ReadLine(std::string_view line, Parsed& out) {
    const std::string_view t = TrimBlanks(line);
    if (t.empty() || t.front() == '#') return Fault::None;
    if (t.rfind("Name:", 0) == 0) {
        // The first name that is not empty wins; a later "Name:" line is passed over without a
        // fault.
        if (out.name.empty()) out.name = forms::fromUtf8(TrimBlanks(t.substr(5)));
        return Fault::None;
    }
    if (t.rfind("Columns:", 0) == 0) return Fault::None;

    Colour c;
    std::string_view rest = t;
    for (size_t k = 0; k < 3; ++k) {
        while (!rest.empty() && Blank(rest.front())) rest.remove_prefix(1);
        size_t n = 0;
        int value = 0;
        while (n < rest.size() && Digit(rest[n])) {
            // A fourth digit is refused before it is added, so "0255" is BadColour although its
            // value would fit, while "256" gets as far as OutOfRange.
            if (n == 3) return Fault::BadColour;  // more digits than any channel has
            value = value * 10 + (rest[n] - '0');
            ++n;
        }
        // A channel is digits only, ended by a blank or the line's end.
        if (n == 0 || (n < rest.size() && !Blank(rest[n]))) return Fault::BadColour;
        if (value > 255) return Fault::OutOfRange;
        c.rgb[k] = static_cast<uint8_t>(value);
        rest.remove_prefix(n);
    }
    // What is left is empty or starts with a blank, as the loop checked after the third channel. A
    // fourth number therefore becomes the name: "255 0 0 128" gives the name "128".
    std::string_view name = TrimBlanks(rest);
    std::u16string text = forms::fromUtf8(name);
    for (char16_t& ch : text)
        if (ch == u'\0') ch = u'\uFFFD';
    c.name = std::move(text);
    out.colours.push_back(std::move(c));
    return Fault::None;
}

// A character of a name as the format holds it (see Write).
char16_t NameChar(char16_t c) {
    if (c == u'\t') return c;
    if (c < 0x20 || c == 0x7F) return u' ';
    return c;
}

void AppendName(std::string& to, std::u16string_view name) {
    std::u16string clean(name);
    // Control characters become blanks before the trim, so a line end at the end of a name is
    // dropped with the other blanks.
    for (char16_t& c : clean) c = NameChar(c);
    // Blanks at either end would not be read back (they separate the name).
    const size_t first = clean.find_first_not_of(u" \t");
    if (first == std::u16string::npos) return;
    clean = clean.substr(first, clean.find_last_not_of(u" \t") - first + 1);
    to += forms::toUtf8(clean);  // lone surrogates become U+FFFD
}

// Fills the digits from the right over blanks, so 7 gives "  7" and 255 fills all three places.
// The do loop runs once even for 0, which would otherwise leave the channel blank.
void AppendChannel(std::string& to, uint8_t v) {
    char digits[4] = {' ', ' ', ' ', '\0'};
    int at = 2;
    int n = v;
    do {
        digits[at--] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    to.append(digits, 3);
}

}  // namespace

Parsed Parse(std::string_view bytes) {
    Parsed out;
    if (bytes.size() > kMaxFileBytes) {
        out.fault = Fault::TooLarge;
        return out;
    }
    // The mark has to go before the header check, since TrimBlanks would leave it in place and the
    // first line would not match.
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.remove_prefix(3);
    size_t lineNo = 0;
    while (!bytes.empty() || lineNo == 0) {
        const size_t end = bytes.find_first_of("\r\n");
        const std::string_view line = bytes.substr(0, end);
        ++lineNo;
        Fault f = Fault::None;
        if (lineNo == 1) {
            // The header, with blanks after it allowed (some writers leave one).
            if (TrimBlanks(line) != kHeader || (!line.empty() && Blank(line.front()))) f = Fault::NotAPalette;
        } else {
            f = ReadLine(line, out);
        }
        if (f != Fault::None) {
            out.fault = f;
            out.line = lineNo;
            // Colours from earlier lines are already in the result here and must not reach the
            // caller with a fault.
            out.colours.clear();
            out.name.clear();
            return out;
        }
        if (end == std::string_view::npos) break;
        // CR LF is skipped as one line end; taken as two it would add an empty line and put the
        // reported line number out.
        const size_t next =
            bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? end + 2 : end + 1;
        bytes.remove_prefix(next);
    }
    return out;
}

std::string Write(std::u16string_view paletteName, const std::vector<Line>& lines) {
    std::string out;
    out.reserve(64 + lines.size() * 32);
    out += kHeader;
    out += "\nName: ";
    AppendName(out, paletteName);
    out += "\n#\n";
    for (const Line& l : lines) {
        if (l.rgb) {
            for (size_t k = 0; k < 3; ++k) {
                if (k) out += ' ';
                AppendChannel(out, (*l.rgb)[k]);
            }
            out += '\t';
        } else {
            out += "# ";
        }
        AppendName(out, l.name);
        out += '\n';
    }
    return out;
}

std::optional<std::array<uint8_t, 3>> FavoriteColour(std::u16string_view text) {
    if (text.size() < 6 || text.back() != u')') return std::nullopt;
    for (size_t i = 0; i < 3; ++i) {
        char16_t c = text[i];
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
        if (c != u"RGB"[i]) return std::nullopt;
    }
    if (text[3] != u'(') return std::nullopt;
    std::u16string_view rest = text.substr(4, text.size() - 5);
    std::array<uint8_t, 3> rgb{};
    for (size_t k = 0; k < 3; ++k) {
        const size_t comma = rest.find(u',');
        // The first two parts must end at a comma and the third must not, so both "1,2" and
        // "1,2,3,4" are refused.
        if ((comma == std::u16string_view::npos) != (k == 2)) return std::nullopt;
        std::u16string_view part = rest.substr(0, comma);
        while (!part.empty() && part.front() == u' ') part.remove_prefix(1);
        while (!part.empty() && part.back() == u' ') part.remove_suffix(1);
        if (part.empty() || part.size() > 3) return std::nullopt;
        int v = 0;
        for (const char16_t c : part) {
            if (c < u'0' || c > u'9') return std::nullopt;
            v = v * 10 + (c - u'0');
        }
        if (v > 255) return std::nullopt;
        rgb[k] = static_cast<uint8_t>(v);
        rest = comma == std::u16string_view::npos ? std::u16string_view() : rest.substr(comma + 1);
    }
    return rgb;
}

}  // namespace gpl
