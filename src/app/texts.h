// The program's own texts: its title, its one message, and the sample text's two texts, the one the
// window starts with and the one the reset command writes (no point after "Ver" and no
// final line break, as the program has always had them).
#pragma once

#include <string>
#include <string_view>

// The program's title: the main window's caption and its message boxes' caption.
inline constexpr char16_t kAppTitle[] = u"Velmora";

// The installed program's application id: the desktop file's, the icon's and the
// AppStream file's name.
inline constexpr char kAppId[] = "io.github.velmora.velmora";

// Why the view menu's eyedropper is off where the platform has no way to take a colour
// from the screen.
inline constexpr char16_t kNoScreenPickText[] = u"この環境では画面から色を取れません。";

// What the program says of a text it cannot read as a colour: the paste's message box,
// a favourite that no longer fits the channel boxes, the command line's refusals.
inline constexpr char16_t kNotAColourText[] = u"対応している形式ではありません。";

inline constexpr std::u16string_view kCreditLine = u" (C) the Velmora developers";

inline std::u16string StartSampleText() {
    return std::u16string(u" Velmora Ver.1.32\r\n") + std::u16string(kCreditLine) + u"\r\n";
}

inline std::u16string ResetSampleText() {
    return std::u16string(u" Velmora Ver1.32\r\n") + std::u16string(kCreditLine);
}
