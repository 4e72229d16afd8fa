// Feeds arbitrary clipboard texts to the paste button of the headless program and checks,
// after every paste, every consistency rule of the program (the soak's checker): each
// channel box holds a decimal 0..255 equal to its channel value, the copy texts and
// every other view are built from that colour, and at most one message was shown.
// The input bytes are the text in UTF-16LE; an odd last byte is dropped.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/frmColor.h"
#include "color/colortext.h"
#include "forms/headless.h"
#include "reliability/invariants.h"
#include "support/headless_program.h"

namespace {

[[noreturn]] void violated(const std::string& what) {
    std::fprintf(stderr, "paste left the colour state broken: %s\n", what.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static testing_support::HeadlessProgram program;
    std::u16string text(size / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));

    program.plat.clipText = std::move(text);
    program.plat.clipHasOther = false;
    program.f->cmdPaste_Click();
    if (program.plat.messages.size() > 1) violated("more than one message for one paste");
    program.plat.messages.clear();
    const reliability::Problems problems = reliability::stateProblems(*program.f);
    if (!problems.empty()) violated(problems.front());
    return 0;
}
