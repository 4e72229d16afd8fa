// Palette files (.gpl), the plain-text palettes that paint and drawing programs share: a
// first line "GIMP Palette", optional "Name:" and "Columns:" lines, "#" comments, then
// one colour a line as "R G B" in decimals 0 to 255 and an optional name after blanks.
// Only the bytes of the format live here, read and written in memory; the files
// themselves and the favourites menus are the program's (favorites/palette_file.cpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gpl {

// A file larger than this is not read: it would hold far more colours than the
// favourites can (32,767 of about 30 bytes each), even with long names.
inline constexpr size_t kMaxFileBytes = 16u << 20;

struct Colour {
    std::array<uint8_t, 3> rgb{};
    std::u16string name;  // may be empty
};

// Why a file was refused. None: it was read.
enum class Fault {
    None,
    TooLarge,     // more than kMaxFileBytes
    NotAPalette,  // the first line is not "GIMP Palette"
    BadColour,    // a line that is neither a colour, a comment, a header line nor blank
    OutOfRange,   // a colour line whose channel is above 255
};

struct Parsed {
    Fault fault = Fault::None;
    size_t line = 0;  // the 1-based line of the fault (0 for TooLarge)
    std::vector<Colour> colours;
    std::u16string name;  // the "Name:" line's value, if any
};

// Reads a palette file's bytes, all of them before anything is given back: a fault on
// any line refuses the whole file (colours then empty). Liberal where the programs that
// write the format differ and nothing is ambiguous: a UTF-8 byte order mark, LF, CR LF or
// a lone CR as line ends, blank lines, blanks around and between the numbers (spaces or
// tabs, numbers right-aligned or not), a missing name, "Name:" / "Columns:" lines
// anywhere (the columns' value is not used), and "#" comments with blanks before them.
// Strict where a colour could be misread: each channel is 1 to 3 decimal digits
// (leading zeros allowed) with a value 0 to 255, at least three of them, and the name
// is separated by a blank. Names are UTF-8; a byte that is none, or a NUL, reads as
// U+FFFD, and blanks at the name's end are dropped. Never throws but for memory.
Parsed Parse(std::string_view bytes);

// A line of a file to write: a colour with its name, or (no rgb) a comment holding
// `name`, for a favourite that is no colour.
struct Line {
    std::optional<std::array<uint8_t, 3>> rgb;
    std::u16string name;
};

// The bytes of a palette file named `paletteName` holding `lines` in order: the header
// and a comment, then "%3d %3d %3d\t<name>" for each colour and "# <name>" for each
// comment, LF line ends, UTF-8. A name keeps every character the format can hold; a line
// end, a NUL or another control character but the tab becomes a blank, and a lone
// surrogate (a byte of the settings file that was no character) becomes U+FFFD, so each
// name stays on its own line and the file is valid UTF-8; blanks at a name's ends are
// dropped, as a reader would drop them. Parse gives the colours and names back.
std::string Write(std::u16string_view paletteName, const std::vector<Line>& lines);

// The colour of a favourite's text when it is the RGB form of three whole numbers 0 to
// 255 ("RGB(" in any letter case, the numbers with blanks around them or not, ")");
// nothing for any other text (only an edited settings file holds one).
std::optional<std::array<uint8_t, 3>> FavoriteColour(std::u16string_view text);

}  // namespace gpl
