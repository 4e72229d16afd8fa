// The short soak of the test suite: a fixed seed, so every run drives the same 20,000
// events. VELMORA_SOAK_SEED and VELMORA_SOAK_EVENTS change them for a one-off run;
// scripts/soak runs the long one.
#include "reliability/soak.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/app_fixture.h"

namespace {

uint64_t envOr(const char* name, uint64_t fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::stoull(v) : fallback;
}

TEST(Soak, TwentyThousandRandomEventsKeepEveryRule) {
    const std::filesystem::path folder = testing_support::makeTempFolder();
    reliability::SoakConfig config;
    config.seed = envOr("VELMORA_SOAK_SEED", 20240611);
    config.events = static_cast<int64_t>(envOr("VELMORA_SOAK_EVENTS", 20000));
    config.folder = folder;
    const reliability::SoakOutcome out = reliability::runSoak(config);
    std::filesystem::remove_all(folder);
    EXPECT_TRUE(out.ok) << out.report;
    EXPECT_EQ(out.events, config.events);
    // The run must have gone through the program's restart, not only one session.
    EXPECT_GT(out.restarts, 0);
}

}  // namespace
