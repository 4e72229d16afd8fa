// For the Qt view's benchmarks: the program started on the Qt platform in a temporary
// folder, its main window exposed, and closed the way the Quit button closes it.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <QTest>

#include "app/frmColor.h"
#include "qt/formwindow.h"
#include "qt/qtplatform.h"
#include "support/program_ptr.h"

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
