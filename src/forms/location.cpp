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
bool installedLayout(const std::string& programFolder) {
    const std::string meta = join(programFolder, "../share/metainfo/") + kAppId + ".metainfo.xml";
    struct stat st {};
    return ::stat(meta.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string settingsFolder(const std::string& programFolder, const char* xdgConfigHome, const char* home) {
    // A settings file already beside the program, and writable, is the one in use.
    struct stat st {};
    const std::string beside = join(programFolder, "velmora.ini");
    if (::stat(beside.c_str(), &st) == 0 && S_ISREG(st.st_mode) && writable(beside, st)) return programFolder;
    struct stat dir {};
    if (isFolder(programFolder, dir) && writable(programFolder, dir) && !installedLayout(programFolder))
        return programFolder;

    std::string config;
    if (xdgConfigHome && xdgConfigHome[0] == '/') {
        config = xdgConfigHome;
    } else if (home && home[0] == '/') {
        config = join(home, ".config");
    } else {
        // No home at all (a system account): the program folder, as before.
        return programFolder;
    }
    while (config.size() > 1 && config.back() == '/') config.pop_back();
    return join(config, "velmora");
}

std::string settingsFolder(const std::string& programFolder) {
    return settingsFolder(programFolder, std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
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
