// The whole program on the headless platform: a fresh program folder in a temporary
// directory, frmColor created and loaded (start-up run), and helpers to act as a user.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/frmColor.h"
#include "favorites/frmDel.h"
#include "forms/headless.h"
#include "forms/text.h"
#include "palette/frmPal.h"
#include "support/headless_program.h"
#include "support/program_ptr.h"

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        folder = testing_support::makeTempFolder();
        copies = testing_support::makeTempFolder();
        plat.folder = folder.string();
        plat.copies = copies.string();
        forms::setPlatform(&plat);
        if (startOnSetUp) start();
    }

    void TearDown() override {
        stop();
        forms::setPlatform(nullptr);
        testing_support::removeFolder(folder);
        testing_support::removeFolder(copies);
    }

    // Creates and loads the main window (the program's start-up).
    void start() {
        f = testing_support::makeProgram();
        f->load();
    }

    // Closes the main window the way the Quit button does, and destroys it.
    void stop() {
        if (f && f->loaded()) f->unload();
        f.reset();
    }

    frmPal& pal() { return f->pal(); }

    // Types each character of `keys` into channel box k, at its caret, as a user would.
    void type(int k, std::u16string_view keys) {
        for (char16_t c : keys) f->txtCol[static_cast<size_t>(k)].userType(c);
    }

    std::u16string text(int k) const { return f->txtCol[static_cast<size_t>(k)].text(); }
    std::u16string copy(int i) const { return f->lblCopy[static_cast<size_t>(i)].caption(); }

    bool startOnSetUp = true;
    forms::HeadlessPlatform plat;
    std::filesystem::path folder;
    std::filesystem::path copies;  // the user's own folder, for the copy of a rewrite in place
    testing_support::ProgramPtr f;
};
