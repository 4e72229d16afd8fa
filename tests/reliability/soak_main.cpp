// velmora_soak: the soak as a program of its own, for long runs by hand (scripts/soak).
//   velmora_soak [--events N] [--seed S] [--trace]
// Without --seed it takes one from the clock and prints it; on a broken rule it prints
// the seed, the events before it and the rule, and exits with status 1.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "reliability/soak.h"
#include "support/app_fixture.h"

int main(int argc, char** argv) {
    reliability::SoakConfig config;
    config.events = 1000000;
    config.seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--events" && i + 1 < argc) {
            config.events = std::stoll(argv[++i]);
        } else if (a == "--seed" && i + 1 < argc) {
            config.seed = std::stoull(argv[++i]);
        } else if (a == "--trace") {
            config.trace = &std::cout;
        } else {
            std::cerr << "usage: velmora_soak [--events N] [--seed S] [--trace]\n";
            return 2;
        }
    }
    const std::filesystem::path folder = testing_support::makeTempFolder();
    config.folder = folder;
    std::cout << "soak: seed " << config.seed << ", " << config.events << " events" << std::endl;
    const reliability::SoakOutcome out = reliability::runSoak(config);
    std::filesystem::remove_all(folder);
    if (!out.ok) {
        std::cout << out.report;
        return 1;
    }
    std::cout << "soak: " << out.events << " events, " << out.restarts << " restarts, no rule broken, "
              << out.seconds << " s (" << static_cast<int64_t>(out.events / out.seconds) << " events/s)"
              << std::endl;
    return 0;
}
