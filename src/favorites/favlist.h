// The favourites as a list of texts, apart from the menus and the file: which keys the
// load reads, which values it takes, and what a save writes when another copy of the
// program changed the file in the meantime. No state, no files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/profile.h"
#include "forms/text_list.h"

namespace favlist {

// Kaz and the menu-item indexes are 16-bit.
constexpr int16_t kMaxFavorites = 32767;

// The key of favourite n: "No." and n in decimal.
inline constexpr std::u16string_view kKeyStart = u"No.";
std::u16string KeyOf(int16_t n);

using forms::TextList;

// A favourite is a text whose first three characters read "RGB" in any letter case.
bool LooksLikeRgb(std::u16string_view v);

// The number of a key the load can ask for: "no." and a number 1 to 32767 without
// leading zeros, as the keys No.1, No.2, ... fold; 0 for any other key.
int KeyNumber(std::string_view folded);

// The favourites of a section by the load's rule, gathered from a visiting section
// reader (the start-up's read of 32,767 favourites holds no other copy of them): each key
// handed to add, in file order (of repeated keys the first counts; a value ends at its
// first NUL, as a NUL-terminated buffer would end it), and then taken: the values of
// No.1, No.2, ... up to the first missing or empty one, those that look like the RGB
// form.
class Gather {
public:
    void add(std::string_view foldedName, std::string_view value);
    TextList takeList();
    std::vector<std::u16string> take() { return takeList().strings(); }

private:
    // The first value of key number n is at n - 1: where its text lies in text_ (the
    // values decoded end to end, in file order; the first used_ units of it).
    struct Slot {
        uint32_t at = 0;
        uint32_t length = 0;
    };
    std::u16string text_;  // its size is its room, grown by doubling
    size_t used_ = 0;
    std::vector<Slot> byNumber_;
    std::vector<char> seen_;
};

// What `now` holds beyond `before`, counting equal texts one by one, in `now`'s order.
TextList Additions(const TextList& now, const TextList& before);
std::vector<std::u16string> Additions(const std::vector<std::u16string>& now,
                                      const std::vector<std::u16string>& before);

// What a save writes: this copy's favourites `own`, then what another copy added to the
// file (`now`, as read again at the save) since this copy read it (`loaded`), up to the
// limit. Nothing (no write at all) when the file could not be read, then or now.
std::optional<TextList> ToSave(forms::profile::FileState loadedState, const TextList& loaded, TextList own,
                               forms::profile::FileState nowState, const TextList& now);
std::optional<std::vector<std::u16string>> ToSave(forms::profile::FileState loadedState,
                                                  const std::vector<std::u16string>& loaded,
                                                  std::vector<std::u16string> own,
                                                  forms::profile::FileState nowState,
                                                  const std::vector<std::u16string>& now);

// The (key, value) entries of a save of `list`: No.1, No.2, ... in order.
std::vector<std::pair<std::u16string, std::u16string>> Entries(const std::vector<std::u16string>& list);
// The same with the texts moved out of `list`, which is left empty.
std::vector<std::pair<std::u16string, std::u16string>> Entries(std::vector<std::u16string>&& list);

}  // namespace favlist
