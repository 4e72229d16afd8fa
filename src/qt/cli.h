// The command line: --help, --version and --convert answer on the terminal without a
// display and never open a window; Qt's own options pass through to the application.
#pragma once

#include <optional>

namespace cli {

// Reads the arguments. Returns the exit status when the command line has been answered
// (an option that prints and ends, or a refused command line, status 2), or nullopt
// when the window is to be started; the program's name, desktop id and version are
// then set for the application to come.
std::optional<int> run(int argc, char** argv);

}  // namespace cli
