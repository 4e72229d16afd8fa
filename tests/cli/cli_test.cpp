// The command line, through the built program itself with no display: --convert on a
// table of texts (every notation the paste reads, system codes, refused texts, an empty
// line), from arguments and from standard input; --help, --version and options it does
// not know.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/run_program.h"

namespace {

using cli_test::program;
using cli_test::run;

const std::string kRefused = "対応している形式ではありません。";

struct Case {
    std::string text;
    std::string line;  // the three copy texts, tab-separated; empty: refused
};

// The paste's notations and its refusals; each row is judged by itself.
const std::vector<Case> kCases = {
    {"RGB(255,128,0)", "RGB(255,128,0)\t&H000080FF\t#FF8000"},
    {"rgb(1,2,3)", "RGB(1,2,3)\t&H00030201\t#010203"},
    {"RGB(10,20,30", "RGB(10,20,3)\t&H0003140A\t#0A1403"},  // the last character is dropped
    {"RGB(1,2)", "RGB(1,2,0)\t&H00000201\t#010200"},
    {"RGB(7)", "RGB(7,0,0)\t&H00000007\t#070000"},
    {"&H000080FF", "RGB(255,128,0)\t&H000080FF\t#FF8000"},
    {"&H000080FF&", "RGB(255,128,0)\t&H000080FF\t#FF8000"},
    {"&hff", "RGB(255,0,0)\t&H000000FF\t#FF0000"},
    {"33023", "RGB(255,128,0)\t&H000080FF\t#FF8000"},
    {"16777215", "RGB(255,255,255)\t&H00FFFFFF\t#FFFFFF"},
    {"QBColor(12)", "RGB(255,0,0)\t&H000000FF\t#FF0000"},
    {"qbcolor(7)", "RGB(192,192,192)\t&H00C0C0C0\t#C0C0C0"},
    {"QBColor(123)", "RGB(255,0,0)\t&H000000FF\t#FF0000"},
    {"vbRed", "RGB(255,0,0)\t&H000000FF\t#FF0000"},
    {"VBYELLOW", "RGB(255,255,0)\t&H0000FFFF\t#FFFF00"},
    {"#FF8000", "RGB(255,128,0)\t&H000080FF\t#FF8000"},
    {"  #ff8000  ", "RGB(255,128,0)\t&H000080FF\t#FF8000"},
    {"#GG8000", "RGB(0,128,0)\t&H00008000\t#008000"},
    // System codes: the &H text is the code; the colour the default palette's, as the
    // window on the offscreen platform shows it (window background white, the classic
    // desktop colour where the palette has no counterpart).
    {"&H80000005", "RGB(255,255,255)\t&H80000005\t#FFFFFF"},
    {"&H80000001", "RGB(0,128,128)\t&H80000001\t#008080"},
    {"&H80FF00", "RGB(0,255,128)\t&H80000000\t#00FF80"},
    {"RGB(1, 2,3)", ""},  // a channel box takes no blank
    {"RGB(1,2,3,4)", ""},
    {"RGB(", ""},
    {"&H80000019", ""},  // no list entry 26
    {"&HFFFFFFFF", ""},  // a negative colour
    {"QBColor(16)", ""},
    {"vbOrange", ""},
    {"#FF80", ""},
    {"-1", ""},
    {"12abc", ""},
    {"99999999999", ""},
    {"   ", ""},
    {"", ""},
    {"#FF8000\r\n", ""},  // inside an argument, a line end is part of the text
};

// The lines printed for `cases`; `paired`: one a case, an empty one for a refused text
// (standard input), else none for it (arguments).
std::string expectedOut(const std::vector<Case>& cases, bool paired = false) {
    std::string s;
    for (const Case& c : cases)
        if (!c.line.empty() || paired) s += c.line + "\n";
    return s;
}

std::string expectedErr(const std::vector<Case>& cases) {
    std::string s;
    for (const Case& c : cases)
        if (c.line.empty()) s += kRefused + "\t" + c.text + "\n";
    return s;
}

TEST(CommandLine, ConvertsEachTextAsThePasteReadsIt) {
    for (const Case& c : kCases) {
        SCOPED_TRACE("text: [" + c.text + "]");
        const auto r = run(program(), {"--convert", c.text});
        EXPECT_EQ(r.status, c.line.empty() ? 1 : 0);
        EXPECT_EQ(r.out, c.line.empty() ? "" : c.line + "\n");
        EXPECT_EQ(r.err, c.line.empty() ? kRefused + "\t" + c.text + "\n" : "");
    }
}

TEST(CommandLine, ConvertsSeveralTextsInOrderAndFailsWhenAnyIsRefused) {
    std::vector<std::string> args{"--convert"};
    for (const Case& c : kCases) args.push_back(c.text);
    const auto r = run(program(), args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, expectedOut(kCases));
    EXPECT_EQ(r.err, expectedErr(kCases));

    const auto ok = run(program(), {"--convert", "#FF8000", "&H8000000F", "vbBlue"});
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.err, "");
    EXPECT_EQ(ok.out.substr(0, ok.out.find('\n')), "RGB(255,128,0)\t&H000080FF\t#FF8000");
    EXPECT_NE(ok.out.find("\t&H8000000F\t#"), std::string::npos) << ok.out;
}

TEST(CommandLine, ConvertReadsOneTextPerLineFromStandardInput) {
    // Lines end in LF or CR LF, the last one perhaps in nothing; an empty line is a
    // refused text like any other.
    std::vector<Case> lines;
    std::string input;
    for (const Case& c : kCases) {
        if (c.text.find_first_of("\r\n") != std::string::npos) continue;
        lines.push_back(c);
        input += c.text + (lines.size() % 2 ? "\n" : "\r\n");
    }
    input += "#0000FF";
    lines.push_back({"#0000FF", "RGB(0,0,255)\t&H00FF0000\t#0000FF"});
    const auto r = run(program(), {"--convert", "-"}, input);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, expectedOut(lines, true));
    EXPECT_EQ(r.err, expectedErr(lines));

    const auto good = run(program(), {"--convert", "-"}, "#FF8000\nvbWhite\n");
    EXPECT_EQ(good.status, 0);
    EXPECT_EQ(good.out, "RGB(255,128,0)\t&H000080FF\t#FF8000\nRGB(255,255,255)\t&H00FFFFFF\t#FFFFFF\n");
    EXPECT_EQ(good.err, "");

    const auto none = run(program(), {"--convert", "-"}, "");
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out, "");
}

TEST(CommandLine, ConvertReadsEveryLineOfAnInputLongerThanOneRead) {
    // A few hundred kilobytes: the program reads them in pieces, so lines, and the CR
    // of a CR LF, fall across the pieces' ends at many different places.
    std::vector<Case> rows;
    for (const Case& c : kCases)
        if (c.text.find_first_of("\r\n") == std::string::npos) rows.push_back(c);
    std::vector<Case> lines;
    std::string input;
    for (size_t i = 0; input.size() < 300000; ++i) {
        const Case& c = rows[(i * 7) % rows.size()];
        lines.push_back(c);
        input += c.text + (i % 3 == 1 ? "\r\n" : "\n");
    }
    input += "vbBlue";
    lines.push_back({"vbBlue", "RGB(0,0,255)\t&H00FF0000\t#0000FF"});
    const auto r = run(program(), {"--convert", "-"}, input);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out == expectedOut(lines, true)) << "output differs; " << r.out.size() << " bytes";
    EXPECT_TRUE(r.err == expectedErr(lines)) << "errors differ; " << r.err.size() << " bytes";
}

TEST(CommandLine, ConvertAnswersEveryInputLineWithOneOutputLine) {
    // Line ends of every kind, empty and blank lines, bytes that are no UTF-8: the n-th
    // output line is the answer to the n-th input line, and every refusal is told on
    // standard error.
    const std::string input =
        "#FF8000\r\n"
        "\n"
        "vbRed\r"
        "RGB(1,2,3)\n"
        "   \n"
        "\xff\xfe\x80\n"
        "\r\n"
        "&H8000000F\r\n"
        "12abc";
    const auto r = run(program(), {"--convert", "-"}, input);
    EXPECT_EQ(r.status, 1);
    std::vector<std::string> out;
    for (size_t at = 0, end; (end = r.out.find('\n', at)) != std::string::npos; at = end + 1)
        out.push_back(r.out.substr(at, end - at));
    ASSERT_EQ(out.size(), 9u) << r.out;
    EXPECT_EQ(out[0], "RGB(255,128,0)\t&H000080FF\t#FF8000");
    EXPECT_EQ(out[1], "");
    EXPECT_EQ(out[2], "RGB(255,0,0)\t&H000000FF\t#FF0000");
    EXPECT_EQ(out[3], "RGB(1,2,3)\t&H00030201\t#010203");
    EXPECT_EQ(out[4], "");
    EXPECT_EQ(out[5], "");
    EXPECT_EQ(out[6], "");
    EXPECT_NE(out[7].find("\t&H8000000F\t#"), std::string::npos) << out[7];
    EXPECT_EQ(out[8], "");
    EXPECT_EQ(r.err, kRefused + "\t\n" + kRefused + "\t   \n" + kRefused + "\t\xff\xfe\x80\n" + kRefused +
                         "\t\n" + kRefused + "\t12abc\n");
}

TEST(CommandLine, ConvertAllAddsTheSevenFurtherNotations) {
    const std::string red =
        "RGB(255,0,0)\t&H000000FF\t#FF0000\trgb(255 0 0)\trgb(255, 0, 0)\thsl(0 100% "
        "50%)\t#ff0000\t0xFF0000\t"
        "Color.FromArgb(255, 0, 0)\t255, 0, 0\n";
    const auto args = run(program(), {"--convert", "--all", "vbRed", "vbOrange"});
    EXPECT_EQ(args.status, 1);
    EXPECT_EQ(args.out, red);
    EXPECT_EQ(args.err, kRefused + "\tvbOrange\n");

    const auto lines = run(program(), {"--all", "--convert", "-"}, "vbOrange\n#FF0000\n");
    EXPECT_EQ(lines.status, 1);
    EXPECT_EQ(lines.out, "\n" + red);

    // Without --convert, --all is a mistake of the command line.
    EXPECT_EQ(run(program(), {"--all"}).status, 2);
}

// --contrast: two texts read as the paste reads them (system codes resolved as the
// window would paint them), the ratio and the four verdicts on one line; a refused text
// is told on standard error and gives status 1; a missing colour is a mistake (2).
TEST(CommandLine, ContrastOfTwoColourTexts) {
    const struct {
        std::string fore, back, line;
    } rows[] = {
        {"#000000", "#FFFFFF", "21:1\tAA pass\tAAA pass\tAA large pass\tAAA large pass"},
        {"vbWhite", "RGB(0,0,0)", "21:1\tAA pass\tAAA pass\tAA large pass\tAAA large pass"},
        {"#777777", "vbWhite", "4.48:1\tAA fail\tAAA fail\tAA large pass\tAAA large fail"},
        {"&H00767676", "16777215", "4.54:1\tAA pass\tAAA fail\tAA large pass\tAAA large pass"},
        {"RGB(0,133,128)", "#FFFFFF", "4.49:1\tAA fail\tAAA fail\tAA large pass\tAAA large fail"},
        {"QBColor(12)", "#FFFFFF", "4:1\tAA fail\tAAA fail\tAA large pass\tAAA large fail"},
        // The window background of the offscreen platform's palette is white.
        {"&H80000005", "#000000", "21:1\tAA pass\tAAA pass\tAA large pass\tAAA large pass"},
        {"#808080", "#808080", "1:1\tAA fail\tAAA fail\tAA large fail\tAAA large fail"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fore + " on " + row.back);
        const auto r = run(program(), {"--contrast", row.fore, row.back});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, row.line + "\n");
        EXPECT_EQ(r.err, "");
    }
    const auto refused = run(program(), {"--contrast", "vbOrange", "#FFFFFF"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, kRefused + "\tvbOrange\n");
    const auto both = run(program(), {"--contrast", "#FF80", "RGB("});
    EXPECT_EQ(both.status, 1);
    EXPECT_EQ(both.err, kRefused + "\t#FF80\n" + kRefused + "\tRGB(\n");
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--contrast"},
                                                 {"--contrast", "#000000"},
                                                 {"--contrast", "#000", "#fff", "--convert", "x"}}) {
        const auto r = run(program(), args);
        EXPECT_EQ(r.status, 2) << args.size();
        EXPECT_NE(r.err.find("Usage: velmora"), std::string::npos) << r.err;
    }
}

TEST(CommandLine, HelpAndVersionAnswerWithoutADisplay) {
    for (const char* opt : {"--help", "-h"}) {
        const auto r = run(program(), {opt});
        EXPECT_EQ(r.status, 0) << opt;
        EXPECT_EQ(r.out.rfind("Usage: velmora", 0), 0u) << r.out;
        EXPECT_NE(r.out.find("--convert"), std::string::npos);
        EXPECT_EQ(r.err, "");
    }
    const auto ja =
        run(program(), {"--help"}, "", cli_test::environmentWithoutDisplay({"LC_ALL=ja_JP.UTF-8"}));
    EXPECT_EQ(ja.status, 0);
    EXPECT_EQ(ja.out.rfind("使い方: velmora", 0), 0u) << ja.out;

    const auto v = run(program(), {"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out, "velmora " VELMORA_VERSION "\n");
    EXPECT_EQ(v.err, "");
    // Qt's own options may stand before it.
    EXPECT_EQ(run(program(), {"-platform", "offscreen", "--version"}).out, v.out);
}

// The help names what the window offers and the settings file's rule as the program
// applies it (tests/cli/location_test.cpp checks the rule itself): an installed copy
// uses the per-user file, a writable velmora.ini beside the program wins.
TEST(CommandLine, HelpTellsTheFeaturesAndWhereTheFavouritesLive) {
    struct Case {
        const char* locale;
        std::vector<std::string> words;
    };
    const std::vector<Case> cases = {
        {"C",
         {"eyedropper", "portal", "Space or Enter", "hsl()", "--convert", "--contrast", "WCAG 2.2",
          "hue and saturation", "a velmora.ini beside the executable", "not\n     installed",
          "an installed copy included, the per-user file", "$XDG_CONFIG_HOME/velmora/velmora.ini",
          "~/.config/velmora/velmora.ini"}},
        {"ja_JP.UTF-8",
         {"スポイト", "ポータル", "Space か Enter", "hsl()", "--convert", "--contrast", "WCAG 2.2",
          "色相・彩度", "実行ファイルの横に書き込める velmora.ini", "インストールされたコピーでなければ",
          "利用者ごとの", "$XDG_CONFIG_HOME/velmora/velmora.ini", "~/.config/velmora/velmora.ini"}},
    };
    for (const Case& c : cases) {
        const std::string env = std::string("LC_ALL=") + c.locale;
        const auto r = run(program(), {"--help"}, "", cli_test::environmentWithoutDisplay({env.c_str()}));
        EXPECT_EQ(r.status, 0);
        for (const std::string& w : c.words)
            EXPECT_NE(r.out.find(w), std::string::npos) << c.locale << ": " << w << "\n" << r.out;
    }
}

TEST(CommandLine, UnknownOptionsAndStrayArgumentsPrintTheUsageAndExit2) {
    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"}, {"-x"}, {"file.txt"}, {"--convert"}, {"-platform"}, {"--version", "--nope"},
    };
    for (const auto& args : bad) {
        SCOPED_TRACE(args[0]);
        const auto r = run(program(), args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("Usage: velmora"), std::string::npos) << r.err;
    }
}

TEST(CommandLine, WithoutADisplayTheWindowIsRefusedPlainly) {
    const auto r = run(program(), {});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
}

}  // namespace
