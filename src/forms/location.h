// Where the settings file lives. A copy of the program in a folder the user may write
// (a portable copy, a build folder) keeps velmora.ini beside its executable; so does any
// copy that finds a velmora.ini there that it can write. An installed copy (a folder the
// user cannot write, or the bin folder of an installed layout) keeps it in the user's
// own configuration folder, $XDG_CONFIG_HOME/velmora, so that each user has a list and
// nothing is lost at exit.
#pragma once

#include <string>

namespace forms::location {

// The installed layout's application id, also the desktop file's and icon's name.
inline constexpr const char* kAppId = "io.github.velmora.velmora";

// The folder that holds velmora.ini for a program in `programFolder` (UTF-8 paths, no
// trailing separator unless the root). `xdgConfigHome` and `home` are the values of
// those variables (nullptr when unset); an XDG_CONFIG_HOME that is empty or not
// absolute counts as unset, as the base directory rules say.
std::string settingsFolder(const std::string& programFolder, const char* xdgConfigHome, const char* home);

// The same, with the process's own environment.
std::string settingsFolder(const std::string& programFolder);

// Makes `folder` and any missing parents; a folder made here gets mode 0700, since it
// holds one user's settings. An existing folder is left as it is. Failure(FileError)
// when it cannot be made.
void makeFolder(const std::string& folder);

}  // namespace forms::location
