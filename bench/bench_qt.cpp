// The Qt view's share of the work, on the offscreen platform: a bar move and a palette
// bar drag with the real widgets attached (their immediate repaints included), and the
// favourites sub-menus when they hold 10,000 favourites.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/frmColor.h"
#include "palette/frmPal.h"
#include "qt/convert.h"
#include "qt/formwindow.h"
#include "qt/qtplatform.h"
#include "shown_program.h"
#include "support/program_ptr.h"

namespace {

// The program started on the Qt view, its main window exposed.
struct ViewProgram : ShownProgram {
    QMenu* subMenu(const QString& title) {
        for (QAction* top : win->menuBar()->actions())
            if (top->text() == QStringLiteral("お気に入り(&A)"))
                for (QAction* a : top->menu()->actions())
                    if (a->text() == title) return a->menu();
        return nullptr;
    }
};

// BarToCol and the whole update cycle it runs, with every changed widget updated; the
// repaints it asks for are gathered into the event loop's next paint pass.
void BM_BarMoveWithView(benchmark::State& state) {
    ViewProgram p;
    float x = 15;
    for (auto _ : state) {
        x = x == 15 ? 3000 : 15;  // every move changes the value
        p.f->BarToCol(0, x);
    }
    QCoreApplication::processEvents();
}
BENCHMARK(BM_BarMoveWithView)->Unit(benchmark::kMicrosecond);

// The same move as the user makes it: a mouse move delivered to the real bar label,
// and then the event loop's pass that paints whatever else changed.
void BM_BarDragEventAndPaint(benchmark::State& state) {
    ViewProgram p;
    QWidget* bar = p.win->findChild<QWidget*>(QStringLiteral("lblCol(0)"));
    int px = 1;
    for (auto _ : state) {
        px = px == 1 ? 200 : 1;
        QMouseEvent move(QEvent::MouseMove, QPointF(px, 8), bar->mapToGlobal(QPointF(px, 8)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_BarDragEventAndPaint)->Unit(benchmark::kMicrosecond);

// The toolkit's floor for the drag: a bare Qt window holding one label in the same
// face, its text changed and the window's paint pass run. A drag step repaints nine
// widgets, four of them labels.
void BM_ReferenceLabelTextAndPaint(benchmark::State& state) {
    QWidget w;
    auto* label = new QLabel(&w);
    label->setFont(QFont(QStringLiteral("ＭＳ ゴシック"), 9));
    label->setGeometry(8, 8, 100, 17);
    w.resize(120, 40);
    w.show();
    (void)QTest::qWaitForWindowExposed(&w);
    int n = 0;
    for (auto _ : state) {
        n = n == 0 ? 255 : 0;
        label->setText(QStringLiteral("RGB(%1,0,0)").arg(n));
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_ReferenceLabelTextAndPaint)->Unit(benchmark::kMicrosecond);

// One drag event on the palette bar with sync on: the bar, the fixed channel's box and
// its update cycle, and the field rendered twice, with the view attached.
void BM_PaletteBarDragSyncOn(benchmark::State& state) {
    ViewProgram p;
    p.f->mnuVisPal_Click();
    p.f->pal().chkRefresh.userClick();
    (void)QTest::qWaitForWindowExposed(p.plat.window(p.f->pal()));
    float x = 15;
    for (auto _ : state) {
        x = x == 15 ? 1500 : 15;
        p.f->pal().lblBar.userMouseMove(1, 0, x, 100);
    }
    QCoreApplication::processEvents();
}
BENCHMARK(BM_PaletteBarDragSyncOn)->Unit(benchmark::kMicrosecond);

// The favourites sub-menus holding many favourites. They draw their items from the
// model, so the first opening lays out all of them (their widths measured once) and
// paints the rows on screen, and later openings only show them again.
void addFavourites(ViewProgram& p, int n) {
    for (int i = 0; i < n; ++i) {
        p.f->BarToCol(0, static_cast<float>(15 * (i % 255)));
        p.f->mnuFavAdd_Click();
    }
}

void open(QMenu* m) {
    m->popup(QPoint(0, 0));
    QCoreApplication::processEvents();
    m->hide();
}

void firstOpening(benchmark::State& state, const char* subMenu) {
    for (auto _ : state) {
        state.PauseTiming();
        auto p = std::make_unique<ViewProgram>();
        addFavourites(*p, static_cast<int>(state.range(0)));
        QMenu* m = p->subMenu(QString::fromUtf8(subMenu));
        state.ResumeTiming();
        open(m);
        state.PauseTiming();
        p->f->oKini = 0;  // nothing to save
        p.reset();
        state.ResumeTiming();
    }
}

// The toolkit's floor for a first opening: a bare QMenu given the same number of
// actions with texts of the same form, in one batch, then opened.
void BM_ReferenceQMenuFirstOpening(benchmark::State& state) {
    for (auto _ : state) {
        auto m = std::make_unique<QMenu>();
        for (int64_t i = 1; i <= state.range(0); ++i)
            m->addAction(QStringLiteral("RGB(%1,128,0)").arg(i % 256));
        open(m.get());
        state.PauseTiming();
        m.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReferenceQMenuFirstOpening)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(32767)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_FavouriteChoiceMenuFirstOpening(benchmark::State& state) {
    firstOpening(state, "お気に入りの選択(&S)");
}
BENCHMARK(BM_FavouriteChoiceMenuFirstOpening)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(32767)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_FavouriteDeletionMenuFirstOpening(benchmark::State& state) {
    firstOpening(state, "お気に入りの削除(&D)");
}
BENCHMARK(BM_FavouriteDeletionMenuFirstOpening)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(32767)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The same first opening when the favourites' texts (from a settings file written by
// hand) are not the program's own: Japanese text, whose widths come from the font's
// advances as for ASCII; and Korean text, each caption measured by Qt.
void firstOpeningOfTexts(benchmark::State& state, const char16_t* words) {
    for (auto _ : state) {
        state.PauseTiming();
        auto p = std::make_unique<ViewProgram>();
        addFavourites(*p, static_cast<int>(state.range(0)));
        for (int i = 1; i <= p->f->Kaz; ++i) {
            const std::u16string text = u"RGB(" + view::u16str(QString::number(i)) + u") " + words;
            p->f->mnuFavSelList[i].setCaption(text);
            p->f->mnuFavDelList[i].setCaption(text);
        }
        QMenu* m = p->subMenu(QStringLiteral("お気に入りの選択(&S)"));
        state.ResumeTiming();
        open(m);
        state.PauseTiming();
        p->f->oKini = 0;
        p.reset();
        state.ResumeTiming();
    }
}
void BM_FavouriteMenuFirstOpeningJapaneseTexts(benchmark::State& state) {
    firstOpeningOfTexts(state, u"見本の赤");
}
BENCHMARK(BM_FavouriteMenuFirstOpeningJapaneseTexts)
    ->Arg(32767)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
void BM_FavouriteMenuFirstOpeningKoreanTexts(benchmark::State& state) { firstOpeningOfTexts(state, u"빨강"); }
BENCHMARK(BM_FavouriteMenuFirstOpeningKoreanTexts)->Arg(32767)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FavouriteMenusReopening(benchmark::State& state) {
    ViewProgram p;
    addFavourites(p, 10000);
    QMenu* choice = p.subMenu(QStringLiteral("お気に入りの選択(&S)"));
    QMenu* deletion = p.subMenu(QStringLiteral("お気に入りの削除(&D)"));
    open(choice);
    open(deletion);
    for (auto _ : state) {
        open(choice);
        open(deletion);
    }
    p.f->oKini = 0;
}
BENCHMARK(BM_FavouriteMenusReopening)->Unit(benchmark::kMillisecond)->Iterations(5);

// Adding one favourite (both menus grow by one action) when 10,000 are there.
void BM_AddFavouriteTo10000(benchmark::State& state) {
    ViewProgram p;
    addFavourites(p, 10000);
    for (auto _ : state) {
        p.f->mnuFavAdd_Click();
        state.PauseTiming();
        // Back to 10,000: the last favourite removed as the deletion dialog's OK does.
        p.f->mnuFavSelList.unload(p.f->Kaz);
        p.f->mnuFavDelList.unload(p.f->Kaz);
        --p.f->Kaz;
        state.ResumeTiming();
    }
    p.f->oKini = 0;
}
BENCHMARK(BM_AddFavouriteTo10000)->Unit(benchmark::kMicrosecond)->Iterations(200);

// Start-up with n favourites in the settings file, on the Qt view: the program loaded,
// both sub-menus filled, the main window exposed. Grows linearly with n.
void BM_StartUpWithFavourites(benchmark::State& state) {
    QTemporaryDir dir;
    {
        std::string ini = "[Favorites]\n";
        for (int64_t n = 1; n <= state.range(0); ++n)
            ini += "No." + std::to_string(n) + "=RGB(" + std::to_string(n % 256) + ",128,0)\n";
        std::FILE* file = std::fopen((dir.path().toStdString() + "/velmora.ini").c_str(), "wb");
        std::fwrite(ini.data(), 1, ini.size(), file);
        std::fclose(file);
    }
    for (auto _ : state) {
        view::QtPlatform plat(dir.path().toStdString());
        forms::setPlatform(&plat);
        auto f = testing_support::makeProgram();
        f->load();
        (void)QTest::qWaitForWindowExposed(plat.window(*f));
        benchmark::DoNotOptimize(f->Kaz);
        state.PauseTiming();
        f->unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        f.reset();
        forms::setPlatform(nullptr);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartUpWithFavourites)
    ->Arg(0)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(32767)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return runQtBenchmarks(argc, argv); }
