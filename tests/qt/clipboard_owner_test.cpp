// The paste on a real X display (scripts/realwin-clipboard gives it one), with another
// program owning the clipboard (clipboard_owner): an owner that answers gives its text;
// one that never answers ends in the message within 2 s, while the window repaints and
// drops the input made meanwhile.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>

#include "view_fixture.h"

namespace {

// Starts the clipboard owner (its path in VELMORA_CLIPBOARD_OWNER), answering with
// `text` or, without one, never, and waits until it holds the clipboard.
class Owner {
public:
    explicit Owner(const char* text) {
        const char* path = std::getenv("VELMORA_CLIPBOARD_OWNER");
        if (!path) return;
        int out[2];
        if (::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::execl(path, path, text, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        char buf[6] = {};
        ready_ = ::read(out[0], buf, 5) == 5 && std::string(buf) == "ready";
        ::close(out[0]);
    }
    ~Owner() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool ready() const { return ready_; }

private:
    pid_t pid_ = -1;
    bool ready_ = false;
};

class ClipboardOwner : public ViewFixture {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb") ||
            !std::getenv("VELMORA_CLIPBOARD_OWNER"))
            GTEST_SKIP() << "needs an X display and the clipboard owner (scripts/realwin-clipboard)";
        ViewFixture::SetUp();
    }
};

TEST_F(ClipboardOwner, AnOwnerThatAnswersGivesItsText) {
    Owner owner("#FF8000");
    ASSERT_TRUE(owner.ready());
    ASSERT_FALSE(QGuiApplication::clipboard()->ownsClipboard());
    // A message box, should one come, is closed (and counted) rather than left blocking.
    int boxes = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, win, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++boxes;
            box->button(QMessageBox::Ok)->click();
        }
    });
    watch.start(20);
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(widget("cmdPaste"), Qt::LeftButton);
    watch.stop();
    EXPECT_EQ(boxes, 0);
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(widget<QLineEdit>("txtCol(0)")->text(), "255");
    EXPECT_EQ(widget<QLineEdit>("txtCol(1)")->text(), "128");
    EXPECT_EQ(widget<QLineEdit>("txtCol(2)")->text(), "0");
}

TEST_F(ClipboardOwner, AnOwnerThatNeverAnswersEndsInTheMessageWithinTwoSeconds) {
    Owner owner(nullptr);
    ASSERT_TRUE(owner.ready());

    // Paints of the main window while the paste waits, asked for every 50 ms.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++paints;
            return false;
        }
    } counter;
    win->installEventFilter(&counter);
    QTimer repaint;
    QObject::connect(&repaint, &QTimer::timeout, win, [this] { win->update(); });
    repaint.start(50);

    // Meanwhile the user presses "<<" again: dropped, so one message only.
    QTimer::singleShot(300, win, [this] { QTest::mouseClick(widget("cmdPaste"), Qt::LeftButton); });

    QElapsedTimer clock;
    qint64 messageAt = -1;
    int paintsBefore = 0, boxes = 0;
    QString text;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, win, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box->property("seen").toBool()) return;
        box->setProperty("seen", true);
        ++boxes;
        if (messageAt < 0) {
            messageAt = clock.elapsed();
            paintsBefore = counter.paints;
            text = box->text();
        }
        box->button(QMessageBox::Ok)->click();
    });
    watch.start(20);

    clock.start();
    QTest::mouseClick(widget("cmdPaste"), Qt::LeftButton);
    QTest::qWait(400);  // a second message, were the press during the wait run afterwards
    repaint.stop();
    watch.stop();
    win->removeEventFilter(&counter);

    ASSERT_GE(messageAt, 0) << "no message";
    EXPECT_LT(messageAt, 2000);
    EXPECT_EQ(text, "対応している形式ではありません。");
    EXPECT_GE(paintsBefore, 10) << "the window did not repaint while the paste waited";
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(widget<QLineEdit>("txtCol(0)")->text(), "0");
    std::printf("message after %lld ms, %d paints meanwhile\n", static_cast<long long>(messageAt),
                paintsBefore);
}

}  // namespace
