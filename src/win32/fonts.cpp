// Fonts: the design's face where installed, else a Japanese UI Gothic face of this
// system, one HFONT per face, size and DPI for the life of the window.
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "forms/text.h"
#include "win32/formwin.h"

namespace win32 {

namespace {

// Whether a font family of that name is installed.
bool haveFace(const std::u16string& name) {
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    const size_t n = std::min<size_t>(name.size(), LF_FACESIZE - 1);
    std::copy_n(reinterpret_cast<const wchar_t*>(name.data()), n, lf.lfFaceName);
    bool found = false;
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesExW(
        dc, &lf,
        [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM p) -> int {
            *reinterpret_cast<bool*>(p) = true;
            return 0;
        },
        reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, dc);
    return found;
}

// The design's face where installed, else the nearest Japanese UI Gothic face here.
std::u16string faceFor(const std::u16string& design) {
    static std::unordered_map<std::u16string, std::u16string> chosen;
    if (auto it = chosen.find(design); it != chosen.end()) return it->second;
    const bool proportional = design.find(u'Ｐ') != std::u16string::npos;
    std::vector<std::u16string> candidates{design};
    if (proportional)
        candidates.insert(candidates.end(),
                          {u"MS PGothic", u"MS UI Gothic", u"Yu Gothic UI", u"Meiryo UI", u"IPAPGothic"});
    else
        candidates.insert(candidates.end(), {u"MS Gothic", u"BIZ UDGothic", u"IPAGothic"});
    std::u16string face = design;
    for (const auto& c : candidates)
        if (haveFace(c)) {
            face = c;
            break;
        }
    chosen[design] = face;
    return face;
}

}  // namespace

HFONT FormWin::font(const forms::Font& f) {
    const std::u16string key =
        f.name + u"/" + forms::u16(std::to_string(f.points)) + u"/" + forms::u16(std::to_string(dpi_));
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    const std::u16string face = faceFor(f.name);
    LOGFONTW lf{};
    // The size as the design's Gothic faces are measured: their cell (ascent and
    // descent) is the size itself, with no leading inside it. Asked for by cell height,
    // a face standing in for them takes the same line height, so every designed text
    // fits its control as it does in the design's own face.
    lf.lfHeight = static_cast<LONG>(f.points * dpi_ / 72.0 + 0.5);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = static_cast<BYTE>(f.charset);
    lf.lfQuality = DEFAULT_QUALITY;
    const size_t n = std::min<size_t>(face.size(), LF_FACESIZE - 1);
    std::copy_n(reinterpret_cast<const wchar_t*>(face.data()), n, lf.lfFaceName);
    HFONT h = CreateFontIndirectW(&lf);
    fonts_[key] = h;
    return h;
}

}  // namespace win32
