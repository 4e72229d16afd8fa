// The whole program without a display, for tests, benchmarks and fuzz targets alike (no
// GoogleTest here): a fresh temporary program folder, removed with everything in it,
// and frmColor started on the headless platform in it.
#pragma once

#include "app/frmColor.h"
#include "forms/headless.h"
#include "support/program_ptr.h"
#include "support/temp_folder.h"

namespace testing_support {

// The program started in a fresh folder, as the user would have it; closed the way the
// Quit button closes it when the object goes.
struct HeadlessProgram {
    HeadlessProgram() {
        plat.folder = folder.path().string();
        forms::setPlatform(&plat);
        f = testing_support::makeProgram();
        f->load();
    }
    ~HeadlessProgram() {
        if (f->loaded()) f->unload();
        f.reset();
        forms::setPlatform(nullptr);
    }
    HeadlessProgram(const HeadlessProgram&) = delete;
    HeadlessProgram& operator=(const HeadlessProgram&) = delete;

    TempFolder folder;
    forms::HeadlessPlatform plat;
    testing_support::ProgramPtr f;
};

}  // namespace testing_support
