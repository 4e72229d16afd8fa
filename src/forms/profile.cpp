// Placeholder until the settings-file work lands: every call fails.
#include "forms/profile.h"

#include "forms/failure.h"

namespace forms::profile {

std::string GetPrivateProfileString(const std::string&, const std::string&, const std::string& def,
                                    size_t, const std::string&) {
    return def;
}

void WritePrivateProfileString(const std::string&, const std::string&, const std::string&,
                               const std::string&) {
    fail(Failure::Kind::FileError, "profile files are not available yet");
}

void DeleteFile(const std::string&) { fail(Failure::Kind::FileError, "profile files are not available yet"); }

}  // namespace forms::profile
