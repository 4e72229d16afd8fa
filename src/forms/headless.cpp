/*
 * Plays the desktop from public members that a test sets beforehand and reads afterwards. The
 * clipboard calls check clipLocked before they touch the text. Message boxes and modal forms wait
 * for no one: each runs its handler, if set, and returns.
 */
#include "forms/headless.h"

#include "forms/controls.h"
#include "forms/failure.h"

namespace forms {

HeadlessPlatform::HeadlessPlatform() {
    for (int n = 0; n < kSysColourCount; ++n) sysColours[static_cast<size_t>(n)] = classicSysColour(n);
}

void HeadlessPlatform::clipboardClear() {
    if (clipLocked) fail(Failure::Kind::InvalidCall, "the clipboard cannot be opened");
    clipText.reset();
    clipHasOther = false;
}

void HeadlessPlatform::clipboardSetText(const std::u16string& text) {
    if (clipLocked) fail(Failure::Kind::InvalidCall, "the clipboard cannot be opened");
    clipText = text;
}

bool HeadlessPlatform::clipboardHasText() {
    if (clipLocked) fail(Failure::Kind::InvalidCall, "the clipboard cannot be opened");
    return clipText.has_value();
}

std::u16string HeadlessPlatform::clipboardText() {
    if (clipLocked) fail(Failure::Kind::InvalidCall, "the clipboard cannot be opened");
    // Empty both for no text and for an empty text; clipboardHasText tells the two apart.
    return clipText.value_or(std::u16string());
}

void HeadlessPlatform::messageBox(const std::u16string& text, const std::u16string& caption, Icon icon) {
    // Recorded before the handler runs, so onMessage already finds this box in messages.
    messages.push_back({text, caption, icon});
    if (onMessage) onMessage(messages.back());
}

Colour HeadlessPlatform::sysColour(int n) {
    return n >= 0 && n < kSysColourCount ? sysColours[static_cast<size_t>(n)] : 0;
}

void HeadlessPlatform::runModal(Form& form) {
    if (onModal)
        onModal(form);
    else
        form.userClose();
}

}  // namespace forms
