// For the Qt view's benchmarks: the program started on the Qt platform in a temporary
// folder, its main window exposed, and closed the way the Quit button closes it.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>

#include "app/frmColor.h"
#include "qt/formwindow.h"
#include "qt/qtplatform.h"
#include "support/program_ptr.h"

// Runs the registered benchmarks inside a QApplication, on the offscreen platform unless
// QT_QPA_PLATFORM names another.
inline int runQtBenchmarks(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

struct ShownProgram {
    ShownProgram() : plat(dir.path().toStdString()) {
        forms::setPlatform(&plat);
        f = testing_support::makeProgram();
        f->load();
        win = plat.window(*f);
        (void)QTest::qWaitForWindowExposed(win);
    }
    ~ShownProgram() {
        if (f->loaded()) f->unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        f.reset();
        forms::setPlatform(nullptr);
    }
    ShownProgram(const ShownProgram&) = delete;
    ShownProgram& operator=(const ShownProgram&) = delete;

    QTemporaryDir dir;
    view::QtPlatform plat;
    testing_support::ProgramPtr f;
    view::FormWindow* win = nullptr;
};
