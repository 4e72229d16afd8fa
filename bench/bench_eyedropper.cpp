// The eyedropper's work per pointer move: grabbing the 11 x 11 pixels around the
// pointer, enlarging them, and painting the magnifier at once. On the offscreen platform
// by default; run with QT_QPA_PLATFORM=xcb on an X display (Xvfb will do) to time the
// real screen grab.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <memory>

#include "app/frmColor.h"
#include "qt/eyedropper.h"
#include "qt/formwindow.h"
#include "qt/qtplatform.h"
#include "shown_program.h"
#include "support/program_ptr.h"

namespace {

// The program's main window on the screen, something to grab.
struct Shown : ShownProgram {
    QPoint inside(int dx) const { return win->mapToGlobal(QPoint(100 + dx, 100)); }
};

void BM_MagnifyOnly(benchmark::State& state) {
    QImage cells(view::kLoupeCells, view::kLoupeCells, QImage::Format_RGB32);
    cells.fill(qRgb(10, 20, 30));
    for (auto _ : state) benchmark::DoNotOptimize(view::magnify(cells));
}
BENCHMARK(BM_MagnifyOnly)->Unit(benchmark::kMicrosecond);

void BM_GrabOnly(benchmark::State& state) {
    Shown p;
    int dx = 0;
    for (auto _ : state) {
        dx = (dx + 1) % 40;
        benchmark::DoNotOptimize(view::grabAround(p.inside(dx)));
    }
}
BENCHMARK(BM_GrabOnly)->Unit(benchmark::kMicrosecond);

// One pointer move during a pick: grab, enlarge, move the magnifier, paint it at once.
void BM_PickMoveGrabAndPaint(benchmark::State& state) {
    Shown p;
    view::ScreenPicker& picker = p.plat.screenPicker();
    picker.start([](QColor) {});
    (void)QTest::qWaitForWindowExposed(picker.magnifier());
    int dx = 0;
    for (auto _ : state) {
        dx = (dx + 1) % 40;
        picker.moveTo(p.inside(dx));
        picker.magnifier()->repaint();
    }
    picker.finish(false);
}
BENCHMARK(BM_PickMoveGrabAndPaint)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return runQtBenchmarks(argc, argv); }
