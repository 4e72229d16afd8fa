// Another program on the same desktop for the real-window drag-and-drop check: one
// window that takes drops (each drop is written to the file named by the first argument:
// "text=..." and "colour=RRRR GGGG BBBB AAAA", the x-color's four 16-bit values in
// hexadecimal) or, when the next arguments give a text and/or a colour ("-" for none;
// the colour as six hexadecimal digits RRGGBB), starts a drag of them when pressed and
// moved.
#include <QApplication>
#include <QColor>
#include <QDrag>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QWidget>

namespace {

class Peer final : public QWidget {
public:
    Peer(QString log, QString text, QString colour)
        : log_(std::move(log)), text_(std::move(text)), colour_(std::move(colour)) {
        setWindowTitle(QStringLiteral("dnd-peer"));
        setFixedSize(400, 200);
        setAcceptDrops(true);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* e) override {
        if (source()) return e->ignore();
        e->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* e) override {
        if (source()) return e->ignore();
        e->acceptProposedAction();
    }
    void dropEvent(QDropEvent* e) override {
        QByteArray out;
        if (e->mimeData()->hasText()) out += "text=" + e->mimeData()->text().toUtf8() + "\n";
        // Qt reads application/x-color's 16-bit values into a QColor (and warns of any
        // other length); they are written as they came.
        if (e->mimeData()->hasColor()) {
            const QRgba64 c = qvariant_cast<QColor>(e->mimeData()->colorData()).rgba64();
            for (const quint16 v : {c.red(), c.green(), c.blue(), c.alpha()})
                out += (out.endsWith('\n') || out.isEmpty() ? "colour=" : " ") +
                       QByteArray::number(v, 16).rightJustified(4, '0');
            out += "\n";
        }
        e->acceptProposedAction();
        QFile f(log_ + QStringLiteral(".part"));
        if (f.open(QIODevice::WriteOnly)) f.write(out);
        f.close();
        QFile::remove(log_);
        QFile::rename(log_ + QStringLiteral(".part"), log_);
    }
    void mousePressEvent(QMouseEvent* e) override { pressAt_ = e->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!source() || !(e->buttons() & Qt::LeftButton) ||
            (e->position().toPoint() - pressAt_).manhattanLength() < QApplication::startDragDistance())
            return;
        auto* mime = new QMimeData;
        if (text_ != QStringLiteral("-")) mime->setText(text_);
        // Qt puts a colour on the wire as application/x-color's four 16-bit values.
        if (colour_ != QStringLiteral("-")) mime->setColorData(QColor(QStringLiteral("#") + colour_));
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        drag->exec(Qt::CopyAction);
        pressAt_ = {};
    }

private:
    bool source() const { return text_ != QStringLiteral("-") || colour_ != QStringLiteral("-"); }
    QString log_, text_, colour_;
    QPoint pressAt_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 4) return 2;
    Peer peer(QString::fromLocal8Bit(argv[1]), QString::fromUtf8(argv[2]), QString::fromLocal8Bit(argv[3]));
    peer.move(20, 540);  // below the program's centred window, clear of it
    peer.show();
    return app.exec();
}
