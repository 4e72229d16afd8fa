// How a test names a text in its failure messages: ASCII as is, anything else as \uXXXX,
// a long text shortened, in quotes. One printer for every suite's row names.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

namespace testing_support {

inline std::string describe(std::u16string_view text) {
    std::string out = "\"";
    const size_t shown = std::min<size_t>(text.size(), 40);
    for (size_t i = 0; i < shown; ++i) {
        const char16_t c = text[i];
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
            out += buf;
        }
    }
    out += "\"";
    if (shown < text.size()) out += "... (" + std::to_string(text.size()) + " chars)";
    return out;
}

}  // namespace testing_support
