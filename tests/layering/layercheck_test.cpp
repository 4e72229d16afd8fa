// The layering check on a small tree with one include of each kind: allowed, own
// folder, beside the file, a wrong arrow, the toolkit where no rule allows it, and a
// folder the table does not know.
#include "layercheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// System headers by family: each wrong include names the header, its family with the
// family's reason, and the rule of the folder (or file) it breaks; the right ones pass,
// whatever the case of a Windows header's name; a rule for a file that is gone fails.
TEST(LayerCheck, SystemHeadersBelongToTheCodeThatWrapsThem) {
    const std::filesystem::path fixture = VELMORA_LAYERING_SYSTEM_FIXTURE;
    const auto found = layercheck::check(fixture / "layers.txt", fixture);
    struct Expected {
        std::string file;
        int line;
        std::vector<std::string> says;
    };
    const std::vector<Expected> expected = {
        {"files/gone.cpp", 0, {"does not exist"}},
        {"app/window.cpp",
         2,
         {"<sys/stat.h>", "posix headers (The POSIX file headers belong to the POSIX file calls.)",
          "'app' may include only: color (The window sees the colours.)"}},
        {"color/pure.cpp",
         2,
         {"<windows.h>", "win32 headers (The Win32 headers belong to the Windows view",
          "'color' may include only: nothing else (Colours are pure functions.)"}},
        {"files/posix.cpp", 4, {"<CommCtrl.h>", "win32 headers", "may include only: posix"}},
        {"files/win32.cpp", 3, {"<unistd.h>", "posix headers", "may include only: win32"}},
        {"win32/view.cpp", 4, {"<QWidget>", "toolkit headers", "may include only: color win32"}},
    };
    ASSERT_EQ(found.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].file);
        EXPECT_EQ(found[i].file, expected[i].file);
        EXPECT_EQ(found[i].line, expected[i].line);
        for (const auto& part : expected[i].says)
            EXPECT_NE(found[i].message.find(part), std::string::npos) << found[i].message;
    }
}

TEST(LayerCheck, AMissingTableIsAnErrorNotAPass) {
    EXPECT_THROW(layercheck::check(kFixture / "absent.txt", kFixture), std::runtime_error);
}

}  // namespace
