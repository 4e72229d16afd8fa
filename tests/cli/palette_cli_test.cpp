// --export-gpl and --import-gpl through the built program, copied into a folder of the
// test's own so that the settings file it uses is the one beside the copy: the exit
// status, the messages, and the settings file byte for byte unchanged on a refusal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/run_program.h"

namespace {

namespace fs = std::filesystem;
using cli_test::readAll;
using cli_test::run;

// The member order matters: prog and ini are built from tmp.path(), so tmp must be declared first,
// and it is then destroyed last. No settings file is made here; a test that wants one writes it.
struct Copy {
    testing_support::TempFolder tmp;
    fs::path prog = tmp.path() / "velmora";
    fs::path ini = tmp.path() / "velmora.ini";
    Copy() { fs::copy_file(cli_test::program(), prog); }
    // Binary mode keeps line ends and byte order marks exactly as given, and the temporary stream
    // closes at the end of the statement, so the bytes are in place before the program starts.
    void write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
    cli_test::Result velmora(const std::vector<std::string>& args) { return run(prog.string(), args); }
};

TEST(PaletteCommandLine, ExportThenImportDoublesTheFavouritesInOrder) {
    Copy c;
    // No.2 is in lower case on purpose: the export passes the text on as it stands, while the
    // import writes a fresh RGB(...) from the three numbers.
    c.write(c.ini, "[Favorites]\nNo.1=RGB(255,0,0)\nNo.2=rgb(0,0,255)\n");
    const fs::path gpl = c.tmp.path() / "fav.gpl";
    auto r = c.velmora({"--export-gpl", gpl.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(readAll(gpl.string()),
              "GIMP Palette\nName: fav\n#\n255   0   0\tRGB(255,0,0)\n  0   0 255\trgb(0,0,255)\n");
    EXPECT_EQ(readAll(c.ini.string()), "[Favorites]\nNo.1=RGB(255,0,0)\nNo.2=rgb(0,0,255)\n");

    r = c.velmora({"--import-gpl", gpl.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Imported colours are appended after the last number and duplicates are not merged, so red
    // stands at both No.1 and No.3.
    EXPECT_EQ(readAll(c.ini.string()),
              "[Favorites]\nNo.1=RGB(255,0,0)\nNo.2=rgb(0,0,255)\nNo.3=RGB(255,0,0)\nNo.4=RGB(0,0,255)\n");
}

TEST(PaletteCommandLine, ARefusedImportSaysWhyWithTheLineAndLeavesTheSettingsFileAsItWas) {
    Copy c;
    // The comment line and the foreign section would show any rewriting of the file, even one that
    // kept the favourites.
    const std::string ini = "; mine\n[Favorites]\nNo.1=RGB(1,2,3)\n[Other]\nkey=kept\n";
    c.write(c.ini, ini);
    const fs::path gpl = c.tmp.path() / "bad.gpl";
    c.write(gpl, "GIMP Palette\r\n10 20 30\tok\r\n10 20\tshort\r\n");
    const auto r = c.velmora({"--import-gpl", gpl.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // rfind with position 0 compares the beginning only, so the wording after the line number
    // stays free.
    EXPECT_EQ(
        r.err.rfind("velmora: パレットファイルを読み込めませんでした。\n" + gpl.string() + "\n3 行目: ", 0),
        0u)
        << r.err;
    EXPECT_EQ(readAll(c.ini.string()), ini);

    // A missing file, and no settings file at all: still nothing is made.
    fs::remove(c.ini);
    const auto missing = c.velmora({"--import-gpl", (c.tmp.path() / "none.gpl").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("ファイルを読めません。"), std::string::npos) << missing.err;
    EXPECT_FALSE(fs::exists(c.ini));
}

TEST(PaletteCommandLine, AnImportIntoNoSettingsFileMakesIt) {
    Copy c;
    const fs::path gpl = c.tmp.path() / "in.gpl";
    // A UTF-8 byte order mark before the header is accepted. The colour's name, Sky, does not
    // reach the settings file.
    c.write(gpl, "\xEF\xBB\xBFGIMP Palette\nName: x\n  0 128 255\tSky\n");
    const auto r = c.velmora({"--import-gpl", gpl.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readAll(c.ini.string()), "[Favorites]\nNo.1=RGB(0,128,255)\n");
}

TEST(PaletteCommandLine, AnExportThatCannotBeWrittenFailsNamingTheFile) {
    Copy c;
    c.write(c.ini, "[Favorites]\nNo.1=RGB(1,2,3)\n");
    const fs::path gpl = c.tmp.path() / "no such folder" / "x.gpl";
    const auto r = c.velmora({"--export-gpl", gpl.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "velmora: パレットファイルに書き出せませんでした。\n" + gpl.string() + "\n");
    // The export must not create the missing parent folder.
    EXPECT_FALSE(fs::exists(gpl.parent_path()));
}

TEST(PaletteCommandLine, AMissingFileOrTwoCommandsAreMistakesOfTheCommandLine) {
    Copy c;
    // Mistakes in the arguments end with status 2 and the usage text, unlike the status 1 of a
    // file that fails.
    const std::vector<std::vector<std::string>> bad = {
        {"--export-gpl"},
        {"--import-gpl"},
        {"--export-gpl", "a.gpl", "--import-gpl", "b.gpl"},
        {"--export-gpl", "a.gpl", "--convert", "#FF0000"},
    };
    for (const auto& args : bad) {
        SCOPED_TRACE(args.back());
        const auto r = c.velmora(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("Usage: velmora"), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(c.tmp.path() / "a.gpl"));
    EXPECT_FALSE(fs::exists(c.ini));
    // The help tells both.
    const auto help = c.velmora({"--help"});
    EXPECT_NE(help.out.find("--export-gpl FILE"), std::string::npos);
    EXPECT_NE(help.out.find("--import-gpl FILE"), std::string::npos);
}

}  // namespace
