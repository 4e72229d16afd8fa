// The floor Velmora's start-up and memory are judged against: a bare Qt Widgets
// window, nothing of the program's, with the same Japanese Gothic faces at the same
// point sizes (mapped to installed families as the program maps them) and two labels in
// each, shown as soon as it is made: Japanese in the proportional face, in which the
// program shows its Japanese captions, and colour codes in the fixed face, which the
// program uses for nothing else (its file pages for Japanese glyphs would be a cost the
// program never has). scripts/bench-startup times both in the same run.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString proportional = QStringLiteral("ＭＳ Ｐゴシック");
    const QString fixed = QStringLiteral("ＭＳ ゴシック");
    QFont::insertSubstitutions(proportional,
                               {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")});
    QFont::insertSubstitutions(fixed, {QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans Mono CJK JP"),
                                       QStringLiteral("Noto Sans CJK JP")});
    QApplication::setFont(QFont(proportional, 9));
    struct Line {
        const char* text;
        const QString& family;
        double points;
    };
    const Line lines[] = {
        {"見本", proportional, 9.75},
        {"終了(&Q)", proportional, 9.75},
        {"対象", proportional, 9},
        {"ForeColor", proportional, 9},
        {"色情報", proportional, 11.25},
        {"Red", proportional, 11.25},
        {"&H00000000", fixed, 9},
        {"RGB(0,0,0)", fixed, 9},
        {"RGB(Red,Green,Blue)", fixed, 9.75},
        {"#000000", fixed, 9.75},
    };
    QWidget w;
    w.setWindowTitle(QStringLiteral("Reference"));
    auto* layout = new QVBoxLayout(&w);
    for (const Line& line : lines) {
        auto* label = new QLabel(QString::fromUtf8(line.text), &w);
        QFont font(line.family);
        font.setPointSizeF(line.points);
        label->setFont(font);
        layout->addWidget(label);
    }
    w.resize(315, 240);
    w.show();
    return QApplication::exec();
}
