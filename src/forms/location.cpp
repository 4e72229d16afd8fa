// The settings file's folder, judged with the same permission rule as the profile
// writes: a folder counts as writable when the caller may write it and it carries some
// write permission bit (so that the superuser, who may write anything, still honours a
// folder or file marked read-only).
#include "forms/location.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "forms/failure.h"

namespace forms::location {

namespace {

bool writable(const std::string& path, const struct stat& st) {
    return ::access(path.c_str(), W_OK) == 0 && (st.st_mode & 0222) != 0;
}

bool isFolder(const std::string& path, struct stat& st) {
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string join(const std::string& folder, const char* name) {
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// The executable lies in PREFIX/bin of an installed layout: the install put its
// AppStream file beside it in PREFIX/share/metainfo.
bool installedLayout(const std::string& programFolder, const Names& names) {
    const std::string meta = join(programFolder, "../share/metainfo/") + names.appId + ".metainfo.xml";
    struct stat st {};
    return ::stat(meta.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A regular file the caller may read, by its permission bits too (as the reads judge it).
bool readableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0444) != 0 &&
           ::access(path.c_str(), R_OK) == 0;
}

}  // namespace

std::string userFolder(const Names& names, const char* xdgConfigHome, const char* home) {
    std::string config;
    if (xdgConfigHome && xdgConfigHome[0] == '/') {
        config = xdgConfigHome;
    } else if (home && home[0] == '/') {
        config = join(home, ".config");
    } else {
        return {};
    }
    while (config.size() > 1 && config.back() == '/') config.pop_back();
    return join(config, names.folder.c_str());
}

std::string userFolder(const Names& names) {
    return userFolder(names, std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

std::string settingsFolder(const std::string& programFolder, const Names& names, const char* xdgConfigHome,
                           const char* home) {
    // A settings file beside the program that can be read is the one in use, even when it
    // or its folder cannot be written: its favourites are the user's.
    if (readableFile(join(programFolder, names.file.c_str()))) return programFolder;
    struct stat dir {};
    if (isFolder(programFolder, dir) && writable(programFolder, dir) &&
        !installedLayout(programFolder, names))
        return programFolder;
    const std::string user = userFolder(names, xdgConfigHome, home);
    // No home at all (a system account): the program folder, as before.
    return user.empty() ? programFolder : user;
}

std::string settingsFolder(const std::string& programFolder, const Names& names) {
    return settingsFolder(programFolder, names, std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

void makeFolder(const std::string& folder) {
    struct stat st {};
    if (folder.empty() || isFolder(folder, st)) return;
    // Parents first; those the base directory rules make (~/.config) also get 0700.
    const size_t slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0) makeFolder(folder.substr(0, slash));
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        fail(Failure::Kind::FileError,
             "cannot make the folder: " + folder + " (" + std::string(std::strerror(errno)) + ")");
}

}  // namespace forms::location
