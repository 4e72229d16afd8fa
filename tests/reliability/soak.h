// The soak: a long, seeded run of random user events against the whole program on the
// headless platform (typing, edits, bar drags, the system list, the swatch, copying,
// pasting, the sample commands, the palette window, the favourites with their dialog,
// and closing and restarting the program), with every consistency rule checked after
// every event. The same seed gives the same events, so a failure can be replayed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>

namespace reliability {

struct SoakConfig {
    uint64_t seed = 1;
    int64_t events = 20000;
    // An existing, empty folder that stands for the program's folder (velmora.ini).
    std::filesystem::path folder;
    // Every event is written here as it runs (for replaying a failure), when set.
    std::ostream* trace = nullptr;
};

struct SoakOutcome {
    bool ok = true;
    int64_t events = 0;  // events run, the failing one included
    int restarts = 0;
    double seconds = 0;
    // On failure: the seed, the failing event's number, the events before it and every
    // rule broken.
    std::string report;
};

SoakOutcome runSoak(const SoakConfig& config);

}  // namespace reliability
