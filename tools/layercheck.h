// The layering check: reads the table of which folder of src/ may include which, then
// every source below a root, and lists each include that crosses to a folder its own
// folder's rule does not name. Plain C++, so the build can run it on any machine.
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
// folder has no rule is a violation too, so a new folder cannot slip past the table.
// Throws std::runtime_error when the table cannot be read or has a malformed line.
std::vector<Violation> check(const std::filesystem::path& rules, const std::filesystem::path& root);

}  // namespace layercheck
