// The X clipboard's text read on a connection of its own, for a thread other than the
// window's: the toolkit's own read waits up to seconds, twice, for an owner that never
// answers, and holds up the window meanwhile.
#pragma once

#include <chrono>
#include <string>

namespace xclipboard {

struct Answer {
    enum class Kind { Text, NoText, NoAnswer } kind = Kind::NoText;
    std::u16string text;
};

// Asks the clipboard's owner once for its plain text (UTF-8, else Latin-1) and waits at
// most `timeout` for the answer. NoText when nobody owns the clipboard, the owner has no
// plain text, or the display cannot be reached; NoAnswer when the owner stays silent.
Answer ReadText(std::chrono::milliseconds timeout);

}  // namespace xclipboard
