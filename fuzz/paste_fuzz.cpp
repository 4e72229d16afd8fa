// Feeds arbitrary clipboard texts to the paste button of the headless program and checks,
// after every paste, that the colour state is whole: each channel box holds a decimal
// 0..255 equal to its channel value, and the copy texts are the forms of that colour.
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

namespace {

struct Program {
    Program() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        folder = pattern;
        plat.folder = folder.string();
        forms::setPlatform(&plat);
        f = std::make_unique<frmColor>();
        f->load();
    }
    ~Program() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    forms::HeadlessPlatform plat;
    std::filesystem::path folder;
    std::unique_ptr<frmColor> f;
};

[[noreturn]] void violated(const char* what) {
    std::fprintf(stderr, "paste left the colour state broken: %s\n", what);
    std::abort();
}

// The value of a box's text when it is all decimal digits, else -1; capped at 256.
int boxValue(const std::u16string& t) {
    if (t.empty()) return -1;
    int v = 0;
    for (char16_t c : t) {
        if (c < u'0' || c > u'9') return -1;
        v = std::min(256, v * 10 + (c - u'0'));
    }
    return v;
}

void check(const frmColor& f) {
    for (size_t k = 0; k < 3; ++k) {
        const int v = boxValue(f.txtCol[k].text());
        if (v < 0 || v > 255) violated("a channel box holds no decimal 0..255");
        if (v != f.Col[k]) violated("a channel box differs from Col");
    }
    const auto& c = f.Col;
    if (f.CopyText[0] != RgbForm(c[0], c[1], c[2])) violated("the RGB copy text");
    if (f.CopyText[1] != (f.SysMode ? f.SysCode : HexForm(c[0], c[1], c[2]))) violated("the &H copy text");
    if (f.CopyText[2] != HtmlForm(c[0], c[1], c[2])) violated("the HTML copy text");
    for (size_t i = 0; i < 3; ++i)
        if (f.lblCopy[i].caption() != f.CopyText[i]) violated("a copy label's caption");
    const int entry = f.cmbSys.listIndex();
    if (entry < 0 || entry > 25) violated("the system colour list's entry");
    if (f.SysMode != (entry != 0)) violated("system-colour mode against the list");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Program program;
    std::u16string text(size / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));

    program.plat.clipText = std::move(text);
    program.plat.clipHasOther = false;
    program.f->cmdPaste_Click();
    if (program.plat.messages.size() > 1) violated("more than one message for one paste");
    program.plat.messages.clear();
    check(*program.f);
    return 0;
}
