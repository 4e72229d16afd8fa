// Where a program's settings file lives, by the rule for a desktop program on Linux. A
// copy in a folder the user may write (a portable copy, a build folder) keeps the file
// beside its executable; so does any copy that finds a readable file there, whatever its
// write bits and its folder's (a save that cannot write it then says so). An installed
// copy (a folder the user cannot write, or the bin folder of an installed layout) keeps
// it in the user's own configuration folder, $XDG_CONFIG_HOME/<folder>, so that each
// user has a list and nothing is lost at exit. The program gives the names.
#pragma once

#include <string>

namespace forms::location {

struct Names {
    std::string file;    // the settings file's name
    std::string folder;  // the name of the program's folder in the user's configuration folder
    std::string appId;   // the installed layout's application id (its metainfo file's name)
};

// The folder that holds the settings file for a program in `programFolder` (UTF-8 paths,
// no trailing separator unless the root). `xdgConfigHome` and `home` are the values of
// those variables (nullptr when unset); an XDG_CONFIG_HOME that is empty or not absolute
// counts as unset, as the base directory rules say.
std::string settingsFolder(const std::string& programFolder, const Names& names, const char* xdgConfigHome,
                           const char* home);

// The same, with the process's own environment.
std::string settingsFolder(const std::string& programFolder, const Names& names);

// The user's own folder of the program, $XDG_CONFIG_HOME/<folder> (or ~/.config/<folder>);
// empty when the user has no home.
std::string userFolder(const Names& names, const char* xdgConfigHome, const char* home);
std::string userFolder(const Names& names);

// Makes `folder` and any missing parents; a folder made here gets mode 0700, since it
// holds one user's settings. An existing folder is left as it is. Failure(FileError)
// when it cannot be made.
void makeFolder(const std::string& folder);

}  // namespace forms::location
