// The desktop portal's colour picker against a fake portal on a private session bus
// (ctest runs this program under dbus-run-session with tests/qt/portal_bus.conf, a bus
// that holds only what the test puts there). The fake answers PickColor the way
// the portal does: a request object whose Response signal carries the colour.
#include <gtest/gtest.h>

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QGuiApplication>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <optional>

#include "qt/eyedropper.h"

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");

// What the fake portal does with the next PickColor.
struct Answer {
    uint code = 0;
    double r = 0, g = 0, b = 0;
    bool ownPath = false;  // an older portal: a handle of its own, not from the token
    bool refuse = false;   // the call itself fails, as with a backend that cannot pick
};

class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")
    Q_PROPERTY(uint version READ version)
public:
    explicit FakePortal(QDBusConnection bus) : bus_(bus) {}
    Answer answer;
    int calls = 0;
    uint interfaceVersion = 2;  // PickColor came with version 2
    uint version() const { return interfaceVersion; }

public slots:
    QDBusObjectPath PickColor(const QString& /*parent*/, const QVariantMap& options) {
        ++calls;
        if (answer.refuse) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.Failed"),
                           QStringLiteral("no screenshot backend"));
            return {};
        }
        QString sender = message().service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString path = answer.ownPath
                                 ? kPath + QStringLiteral("/request/other/1")
                                 : kPath + QStringLiteral("/request/") + sender + QLatin1Char('/') +
                                       options.value(QStringLiteral("handle_token")).toString();
        const Answer a = answer;
        // The answer comes after the call's reply, as the user takes a moment.
        QTimer::singleShot(20, this, [this, path, a] {
            QDBusMessage signal = QDBusMessage::createSignal(
                path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
            QVariantMap results;
            if (a.code == 0) {
                QDBusArgument colour;
                colour.beginStructure();
                colour << a.r << a.g << a.b;
                colour.endStructure();
                results.insert(QStringLiteral("color"), QVariant::fromValue(colour));
            }
            signal << a.code << results;
            bus_.send(signal);
        });
        return QDBusObjectPath(path);
    }

private:
    QDBusConnection bus_;
};

// A portal whose backend offers no screenshots: the service and its object, without
// the Screenshot interface.
class PortalWithoutScreenshot : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public slots:
    uint ReadAll() { return 0; }
};

class Portal : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "qt_portal_test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) app_ = new QGuiApplication(argc, argv);
    }

    void SetUp() override {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected())
            << "no session bus: run under dbus-run-session";
    }

    void TearDown() override {
        if (fake) {
            QDBusConnection bus = QDBusConnection(QStringLiteral("fake-portal"));
            bus.unregisterObject(kPath);
            bus.unregisterService(kService);
            QObject* f = fake;
            QMetaObject::invokeMethod(
                f, [f] { delete f; }, Qt::BlockingQueuedConnection);
            fake = nullptr;
        }
    }

    static void TearDownTestSuite() {
        if (!thread_) return;
        thread_->quit();
        thread_->wait();
        delete thread_;
        thread_ = nullptr;
    }

    void startFake(QObject* object = nullptr) {
        QDBusConnection bus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal"));
        ASSERT_TRUE(bus.isConnected());
        fake = object ? object : new FakePortal(bus);
        // The portal answers from a thread of its own, as another process would, so that
        // a call that waits for its answer gets it.
        if (!thread_) {
            thread_ = new QThread;
            thread_->start();
        }
        fake->moveToThread(thread_);
        ASSERT_TRUE(bus.registerObject(
            kPath, fake, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
        ASSERT_TRUE(bus.registerService(kService));
    }
    FakePortal* portal() { return qobject_cast<FakePortal*>(fake); }

    // Picks once; the colour, or nothing when no colour came within a second. `why`
    // gets what the picker reports as a failure.
    std::optional<QColor> pick(view::PortalPicker& picker, QString* why = nullptr) {
        std::optional<QColor> got;
        bool failed = false;
        picker.start([&](QColor c) { got = c; },
                     [&](const QString& w) {
                         failed = true;
                         if (why) *why = w;
                     });
        (void)QTest::qWaitFor([&] { return got.has_value() || !picker.active(); }, 2000);
        QTest::qWait(50);  // nothing more arrives
        EXPECT_FALSE(failed && got.has_value());
        if (!failed && why) why->clear();
        return got;
    }

    static inline QGuiApplication* app_ = nullptr;
    static inline QThread* thread_ = nullptr;
    QObject* fake = nullptr;
};

TEST_F(Portal, UnavailableWithoutAPortalAndAvailableWithOne) {
    EXPECT_FALSE(view::PortalPicker::unavailable().isEmpty());
    startFake();
    EXPECT_TRUE(view::PortalPicker::unavailable().isEmpty());
}

// The item is offered only where the picker it calls is there: a portal whose backend
// has no screenshots, or an old Screenshot without PickColor, says so.
TEST_F(Portal, UnavailableWhereThePortalHasNoColourPicker) {
    startFake(new PortalWithoutScreenshot);
    EXPECT_NE(view::PortalPicker::unavailable().indexOf(QStringLiteral("Screenshot")), -1)
        << view::PortalPicker::unavailable().toStdString();
    TearDown();
    startFake();
    portal()->interfaceVersion = 1;
    EXPECT_NE(view::PortalPicker::unavailable().indexOf(QStringLiteral("PickColor")), -1);
    portal()->interfaceVersion = 2;
    EXPECT_TRUE(view::PortalPicker::unavailable().isEmpty());
}

// A pick the portal refuses or fails is reported; a cancel by the user is not.
TEST_F(Portal, ARefusalOrAFailureIsReportedACancelIsNot) {
    startFake();
    view::PortalPicker picker;
    const struct {
        Answer answer;
        bool reported;
    } rows[] = {
        {{1, 0, 0, 0, false, false}, false},
        {{2, 0, 0, 0, false, false}, true},
        {{0, 0, 0, 0, false, true}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.answer.code << (row.answer.refuse ? " refused" : ""));
        portal()->answer = row.answer;
        QString why;
        EXPECT_FALSE(pick(picker, &why).has_value());
        EXPECT_EQ(!why.isEmpty(), row.reported) << why.toStdString();
        EXPECT_FALSE(picker.active());
    }
    // The next pick works again.
    portal()->answer = Answer{0, 0.0, 0.0, 1.0, false, false};
    EXPECT_EQ(pick(picker), QColor(0, 0, 255));
}

TEST_F(Portal, TheColourThePortalAnswersIsPicked) {
    startFake();
    view::PortalPicker picker;
    const struct {
        double r, g, b;
        QColor expected;
    } rows[] = {
        {0.2, 0.4, 0.8, QColor(51, 102, 204)},
        {0.0, 0.0, 0.0, QColor(0, 0, 0)},
        {1.0, 1.0, 1.0, QColor(255, 255, 255)},
        {0.5, 0.502, 0.499, QColor(128, 128, 127)},  // to the nearest 8-bit value
        {1.2, -0.1, 0.5, QColor(255, 0, 128)},       // out of range is clamped
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.r << "," << row.g << "," << row.b);
        portal()->answer = Answer{0, row.r, row.g, row.b, false};
        const auto got = pick(picker);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, row.expected);
        EXPECT_FALSE(picker.active());
    }
    EXPECT_EQ(portal()->calls, 5);
}

TEST_F(Portal, ACancelInThePortalPicksNothing) {
    startFake();
    view::PortalPicker picker;
    for (uint code : {1u, 2u}) {
        portal()->answer = Answer{code, 0.5, 0.5, 0.5, false};
        EXPECT_FALSE(pick(picker).has_value()) << code;
        EXPECT_FALSE(picker.active());
    }
    // The next pick works again.
    portal()->answer = Answer{0, 0.0, 1.0, 0.0, false};
    EXPECT_EQ(pick(picker), QColor(0, 255, 0));
}

TEST_F(Portal, AnAnswerOnAPathOfThePortalsOwnIsHeardToo) {
    startFake();
    view::PortalPicker picker;
    portal()->answer = Answer{0, 1.0, 0.0, 0.0, true};
    EXPECT_EQ(pick(picker), QColor(255, 0, 0));
}

TEST_F(Portal, NoPortalOnTheBusEndsThePickWithoutAColour) {
    view::PortalPicker picker;
    QString why;
    EXPECT_FALSE(pick(picker, &why).has_value());
    EXPECT_FALSE(picker.active());
    EXPECT_FALSE(why.isEmpty());  // and says so
}

}  // namespace

#include "portal_test.moc"
