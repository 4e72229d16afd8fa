// The view as a desktop session has it: the toolkit's own texts in Japanese whatever
// the locale.
#include <QElapsedTimer>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTimer>
#include <memory>
#include <optional>

#include "view_fixture.h"

using DesktopView = ViewFixture;

namespace {

// The captions of a standard context menu, without their shortcut keys.
QStringList captions(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) out << a->text().section(QLatin1Char('\t'), 0, 0);
    return out;
}

}  // namespace

// The channel boxes' and the sample text's own context menus speak Japanese beside the
// program's Japanese captions, also where the locale is English or C.
TEST_F(DesktopView, TheBoxesContextMenusAreInJapanese) {
    const QStringList want = {QStringLiteral("元に戻す(&U)"), QStringLiteral("やり直す(&R)"),
                              QStringLiteral("切り取り(&T)"), QStringLiteral("コピー(&C)"),
                              QStringLiteral("貼り付け(&P)"), QStringLiteral("削除"),
                              QStringLiteral("すべてを選択")};
    for (const char* name : {"txtCol(0)", "txtCol(2)", "txtLook"}) {
        SCOPED_TRACE(name);
        QWidget* w = widget(name);
        ASSERT_NE(w, nullptr);
        std::unique_ptr<QMenu> menu;
        if (auto* line = qobject_cast<QLineEdit*>(w))
            menu.reset(line->createStandardContextMenu());
        else if (auto* text = w->findChild<QPlainTextEdit*>();
                 text || (text = qobject_cast<QPlainTextEdit*>(w)))
            menu.reset(text->createStandardContextMenu());
        ASSERT_NE(menu, nullptr);
        const QStringList got = captions(menu.get());
        EXPECT_EQ(got, want) << got.join(QStringLiteral(" / ")).toStdString();
    }
}

// The clipboard read through a program of its own (wl-paste on Wayland) is bounded: a
// silent owner costs the wait and no more, and the event loop runs meanwhile, so the
// windows repaint.
TEST(ClipboardByProgram, BoundedAndTheLoopRunsMeanwhile) {
    testApp();
    const struct {
        const char* script;
        std::optional<std::u16string> text;
    } rows[] = {
        {"printf %s '#FF8000'", u"#FF8000"},
        {"printf %s 'RGB(1,2,3)'; exit 1", std::nullopt},  // wl-paste's "nothing copied"
        {"sleep 30", std::nullopt},                        // an owner that never answers
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.script);
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        tick.start(20);
        QElapsedTimer clock;
        clock.start();
        const auto got = view::readClipboardBy(QStringLiteral("/bin/sh"),
                                               {QStringLiteral("-c"), QString::fromLatin1(row.script)}, 600);
        const qint64 ms = clock.elapsed();
        EXPECT_EQ(got, row.text);
        EXPECT_LT(ms, 1500);
        if (ms >= 600) {
            EXPECT_GE(ticks, 10) << "the event loop did not run during the wait";
        }
    }
}
