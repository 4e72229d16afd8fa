// The layering check on a small tree with one include of each kind: allowed, own
// folder, beside the file, a wrong arrow, the toolkit where no rule allows it, and a
// folder the table does not know.
#include "layercheck.h"

#include <gtest/gtest.h>

namespace {

const std::filesystem::path kFixture = VELMORA_LAYERING_FIXTURE;

TEST(LayerCheck, NamesEachBrokenRuleWithItsFileAndLine) {
    const auto found = layercheck::check(kFixture / "layers.txt", kFixture);
    ASSERT_EQ(found.size(), 3u);

    EXPECT_EQ(found[0].file, "app/window.h");
    EXPECT_EQ(found[0].line, 3);
    EXPECT_NE(found[0].message.find("<QWidget>"), std::string::npos) << found[0].message;
    EXPECT_NE(found[0].message.find("may include only: forms"), std::string::npos) << found[0].message;

    EXPECT_EQ(found[1].file, "extra/stray.h");
    EXPECT_NE(found[1].message.find("no rule"), std::string::npos) << found[1].message;

    EXPECT_EQ(found[2].file, "forms/control.h");
    EXPECT_EQ(found[2].line, 3);
    EXPECT_NE(found[2].message.find("\"app/window.h\""), std::string::npos) << found[2].message;
    EXPECT_NE(found[2].message.find("The bottom layer knows nothing of the program."), std::string::npos)
        << found[2].message;
}

TEST(LayerCheck, AMissingTableIsAnErrorNotAPass) {
    EXPECT_THROW(layercheck::check(kFixture / "absent.txt", kFixture), std::runtime_error);
}

}  // namespace
