// The command line of every view: --help, --version, --convert and --contrast answer on the
// terminal and never open a window. A view hands over what only it knows (its own
// options, the desktop's system colours) and starts its window when run() says so.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/platform.h"

namespace commandline {

struct View {
    // The view's options in the usage line, English and Japanese ("Qt options"); empty
    // when it has none.
    std::string optionsEn, optionsJa;
    // How many arguments from argv[i] on form one of the view's own options: 0 when
    // argv[i] is not one of them, -1 when it is one whose value is missing.
    std::function<int(int i, int argc, char** argv)> ownOption;
    // The current value of system colour n, asked for only when a text names one.
    std::function<forms::Colour(int n)> sysColour;
    // Where the view's window keeps the settings file (--export-gpl, --import-gpl): its
    // folder, made when missing before a save, and the folder for the copy of a rewrite
    // in place (empty: none). Unset: the current folder, no copy folder.
    std::function<std::string()> settingsFolder;
    std::function<void()> makeSettingsFolder;
    std::function<std::string()> rewriteCopyFolder;
};

// Reads the arguments. Returns the exit status when the command line has been answered
// (an option that prints and ends, or a refused command line, status 2), or nullopt
// when the window is to be started.
std::optional<int> run(int argc, char** argv, const View& view);

// The program without a window, for the conversions: the real frmColor and its paste,
// with the favourites left unread. Each text is read as the paste button reads the
// clipboard.
class Converter {
public:
    explicit Converter(std::function<forms::Colour(int)> sysColour);
    ~Converter();
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // The copy labels' three texts for `text`, then with `all` the seven further
    // notations of the edit menu; nothing when the paste refuses the text.
    std::optional<std::vector<std::u16string>> convert(std::u16string_view text, bool all);

    // The colour the paste makes of `text` (a system code resolved to its current value);
    // nothing when the paste refuses the text.
    std::optional<forms::Colour> colourOf(std::u16string_view text);

    // How many favourites the program holds (none: the conversions never read them).
    int favouritesHeld() const;

private:
    struct Impl;
    Impl* impl_;
};

// Calls `each` with every line of `bytes`, without its end: LF, CR LF or a lone CR; a
// last line without an end counts too. Fed piece by piece (a CR LF may fall across two
// pieces); finish() hands over the last line.
class LineSplitter {
public:
    template <class Each>
    void feed(std::string_view bytes, Each&& each) {
        while (!bytes.empty()) {
            if (afterCr_) {
                afterCr_ = false;
                if (bytes.front() == '\n') {
                    bytes.remove_prefix(1);
                    continue;
                }
            }
            const size_t end = bytes.find_first_of("\r\n");
            if (end == std::string_view::npos) {
                line_.append(bytes);
                pending_ = true;
                return;
            }
            line_.append(bytes.substr(0, end));
            each(std::string_view(line_));
            line_.clear();
            pending_ = false;
            afterCr_ = bytes[end] == '\r';
            bytes.remove_prefix(end + 1);
        }
    }
    template <class Each>
    void finish(Each&& each) {
        if (pending_) each(std::string_view(line_));
        line_.clear();
        pending_ = false;
    }

private:
    std::string line_;
    bool afterCr_ = false;
    bool pending_ = false;
};

}  // namespace commandline
