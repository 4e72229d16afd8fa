// The layering check: reads the table of which folder of src/ may include which, and
// which families of system headers (the toolkit's, Win32's, POSIX's) belong where, then
// every source below a root, and lists each include that crosses to a folder or family
// its own folder's rule (or its file's) does not name. Plain C++, so the build can run
// it on any machine.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace layercheck {

struct Violation {
    std::string file;  // relative to the root, with '/'
    int line = 0;
    std::string message;  // what was included, and the rule it breaks
};

// Checks every .h and .cpp below `root` against the table in `rules`. A file whose
// folder has no rule is a violation too, so a new folder cannot slip past the table;
// so is a rule for a file that does not exist. A system header of no family (the
// language's own) may be included anywhere.
// Throws std::runtime_error when the table cannot be read or has a malformed line.
std::vector<Violation> check(const std::filesystem::path& rules, const std::filesystem::path& root);

}  // namespace layercheck
