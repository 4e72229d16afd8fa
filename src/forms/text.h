// Conversions between the program's UTF-16 texts and the byte strings of the outside
// world (file contents and paths, which are UTF-8 on Linux). Used only at the edges.
#pragma once

#include <string>
#include <string_view>

namespace forms {

// UTF-16 to UTF-8. A lone surrogate becomes U+FFFD, so any text converts.
std::string toUtf8(std::u16string_view text);

// UTF-8 to UTF-16. Invalid or truncated sequences become U+FFFD, one per bad byte,
// so any bytes convert and nothing is silently dropped.
std::u16string fromUtf8(std::string_view bytes);

// A plain ASCII literal or std::string as UTF-16 (for messages and tests).
std::u16string u16(std::string_view ascii_or_utf8);

}  // namespace forms
