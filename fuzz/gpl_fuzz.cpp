// Fuzzes the palette file's reader and writer in memory: arbitrary bytes are read as a
// palette file. Checked on the way:
//   - a refused file gives no colour and names a line of the file (the size limit
//     excepted, which names none);
//   - what was read, written and read again holds the same colours in the same order,
//     and writing that again gives the same bytes (the writer's names are stable);
//   - the writer's bytes are always a file the reader takes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "favorites/gpl.h"

namespace {

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "palette file broken: %s\n", what);
    std::abort();
}

size_t LineCount(std::string_view bytes) {
    size_t lines = 1;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        if ((bytes[i] == '\r' || bytes[i] == '\n') && i + 1 < bytes.size()) ++lines;
    }
    return lines;
}

std::vector<gpl::Line> LinesOf(const gpl::Parsed& p) {
    std::vector<gpl::Line> lines;
    for (const gpl::Colour& c : p.colours) lines.push_back({c.rgb, c.name});
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const gpl::Parsed p = gpl::Parse(bytes);
    if (p.fault != gpl::Fault::None) {
        if (!p.colours.empty()) broken("a refused file gave colours");
        if (p.line == 0 || p.line > LineCount(bytes)) broken("a refusal names no line of the file");
        return 0;
    }
    const std::string written = gpl::Write(p.name, LinesOf(p));
    const gpl::Parsed again = gpl::Parse(written);
    if (again.fault != gpl::Fault::None) broken("the writer's file was refused");
    if (again.colours.size() != p.colours.size()) broken("the colours' count changed");
    for (size_t i = 0; i < p.colours.size(); ++i)
        if (again.colours[i].rgb != p.colours[i].rgb) broken("a colour changed");
    if (gpl::Write(again.name, LinesOf(again)) != written) broken("a second write gave other bytes");
    return 0;
}
