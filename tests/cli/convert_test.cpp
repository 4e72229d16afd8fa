// The conversions' own parts, in the process: the reading of standard input's lines
// (every kind of line end, cut anywhere between two reads) and the program without a
// window, which leaves the favourites unread.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "program/command_line.h"
#include "support/temp_folder.h"

namespace {

std::vector<std::string> linesOf(const std::vector<std::string_view>& pieces) {
    std::vector<std::string> lines;
    auto each = [&](std::string_view l) { lines.emplace_back(l); };
    commandline::LineSplitter s;
    for (std::string_view p : pieces) s.feed(p, each);
    s.finish(each);
    return lines;
}

TEST(ConvertLines, EveryLineEndEndsOneLineWhereverTheReadsAreCut) {
    struct Case {
        std::string input;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {"\n\n", {"", ""}},
        {"\r\r\n\n", {"", "", ""}},
        {"x\r\n\r\ny", {"x", "", "y"}},
        {" \t \n#FF8000", {" \t ", "#FF8000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("input: [" + c.input + "]");
        EXPECT_EQ(linesOf({c.input}), c.lines);
        // Cut in two at every place, and fed a byte at a time.
        for (size_t cut = 0; cut <= c.input.size(); ++cut) {
            const std::string_view in = c.input;
            EXPECT_EQ(linesOf({in.substr(0, cut), in.substr(cut)}), c.lines) << "cut at " << cut;
        }
        std::vector<std::string_view> bytes;
        for (size_t i = 0; i < c.input.size(); ++i) bytes.push_back(std::string_view(c.input).substr(i, 1));
        EXPECT_EQ(linesOf(bytes), c.lines);
    }
}

TEST(ConvertProgram, LeavesTheFavouritesUnreadAndConvertsWithoutThem) {
    // A settings file with favourites where the program would look for it.
    testing_support::TempFolder tmp;
    { std::ofstream(tmp.path() / "velmora.ini") << "[Favorites]\nNo.1=RGB(1,2,3)\nNo.2=RGB(4,5,6)\n"; }
    const std::filesystem::path was = std::filesystem::current_path();
    std::filesystem::current_path(tmp.path());
    {
        commandline::Converter conv(nullptr);
        EXPECT_EQ(conv.favouritesHeld(), 0);
        const auto texts = conv.convert(u"#0A141E", true);
        ASSERT_TRUE(texts.has_value());
        ASSERT_EQ(texts->size(), 10u);
        EXPECT_EQ((*texts)[0], u"RGB(10,20,30)");
        EXPECT_EQ((*texts)[9], u"10, 20, 30");
        EXPECT_FALSE(conv.convert(u"RGB(1, 2,3)", false).has_value());
        // A refused text leaves no message behind for the next one.
        EXPECT_EQ(conv.convert(u"vbBlue", false)->at(2), u"#0000FF");
    }
    std::filesystem::current_path(was);
}

}  // namespace
