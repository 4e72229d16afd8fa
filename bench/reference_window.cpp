// The floor Velmora's start-up and memory are judged against: a bare Qt Widgets
// window, nothing of the program's, with the same Japanese Gothic face and a few
// Japanese labels, shown as soon as it is made. scripts/bench-startup times both in
// the same run.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"),
                               {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")});
    QApplication::setFont(QFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    QWidget w;
    w.setWindowTitle(QStringLiteral("Reference"));
    auto* layout = new QVBoxLayout(&w);
    for (const char* text : {"見本", "色情報", "クリップボード", "非システムカラー", "終了(&Q)"})
        layout->addWidget(new QLabel(QString::fromUtf8(text), &w));
    w.resize(315, 240);
    w.show();
    return QApplication::exec();
}
