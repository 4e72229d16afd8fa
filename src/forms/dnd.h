// Drag and drop between programs, in the terms every view translates its toolkit's drag
// into: what a drag carries (a plain text, a colour, or both), and the colour's form on
// the wire, application/x-color, as X and GTK programs exchange it. Which controls start
// a drag, what it carries and what a drop does are the program's (Control::onDragStart,
// Form::onDragDrop); the view only runs the toolkit's drag and reports it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "forms/platform.h"

namespace forms {

struct DragData {
    std::optional<std::u16string> text;  // plain text
    std::optional<Colour> colour;        // a plain packed colour (application/x-color)
    bool operator==(const DragData&) const = default;
};

namespace dnd {

// The colour's type name, the MIME type of X and GTK programs (on Windows a registered
// clipboard format of that name).
inline constexpr char kColourType[] = "application/x-color";

// application/x-color: red, green, blue and alpha, each a 16-bit value in the machine's
// byte order (8 bytes); a channel c is c * 257, and alpha is opaque (65535).
std::string colourBytes(Colour plain);

// The colour of application/x-color bytes: exactly 8 of them, each 16-bit channel
// rounded to the nearest of 0..255 (alpha ignored). Nothing for any other length.
std::optional<Colour> colourOfBytes(std::string_view bytes);

}  // namespace dnd
}  // namespace forms
