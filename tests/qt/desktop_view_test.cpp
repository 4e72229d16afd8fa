// The view as a desktop session has it: the toolkit's own texts in Japanese whatever
// the locale.
#include <QLocale>
#include <QPlainTextEdit>
#include <memory>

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
