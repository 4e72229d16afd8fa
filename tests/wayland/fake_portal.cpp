// A desktop portal for the real-compositor check, on the check's private session bus:
// org.freedesktop.portal.Desktop with the Screenshot interface (version 2), whose
// PickColor answers, as the user's pick, the colour given on the command line
// (three values 0..1). Runs until it is killed.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QTimer>
#include <cstdio>

namespace {

// A pick runs in two halves: PickColor returns a request path at once, and a timer later sends the
// Response signal on that same path with the colour held since start-up. main exports the object,
// claims the service name and then reports ready before entering the event loop that serves both
// halves.
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");

class Screenshot : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")
    Q_PROPERTY(uint version READ version)
public:
    Screenshot(double r, double g, double b) : r_(r), g_(g), b_(b) {}
    uint version() const { return 2; }

public slots:
    QDBusObjectPath PickColor(const QString& /*parent*/, const QVariantMap& options) {
        // The path follows from the caller's unique bus name and token: ":1.42" with token "t1"
        // ends in "/request/1_42/t1", so a caller can subscribe before it calls.
        QString sender = message().service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString path = kPath + QStringLiteral("/request/") + sender + QLatin1Char('/') +
                             options.value(QStringLiteral("handle_token")).toString();
        // The delay lets the method's reply leave before the signal; path is captured by value
        // because the call is over by then.
        QTimer::singleShot(100, this, [this, path] {
            QDBusMessage signal = QDBusMessage::createSignal(
                path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
            QDBusArgument colour;
            colour.beginStructure();
            colour << r_ << g_ << b_;
            colour.endStructure();
            // Response code 0 means success.
            signal << 0u << QVariantMap{{QStringLiteral("color"), QVariant::fromValue(colour)}};
            QDBusConnection::sessionBus().send(signal);
        });
        std::fprintf(stderr, "fake portal: PickColor\n");
        return QDBusObjectPath(path);
    }

private:
    double r_, g_, b_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 4) return 2;
    Screenshot shot(std::atof(argv[1]), std::atof(argv[2]), std::atof(argv[3]));
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object is registered before the name, so whoever sees the name appear finds it there.
    if (!bus.registerObject(kPath, &shot,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties) ||
        !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")))
        return 1;
    std::puts("ready");
    // A piped stdout is block-buffered, so without the flush a waiting reader would not see the
    // line.
    std::fflush(stdout);
    return QCoreApplication::exec();
}

#include "fake_portal.moc"
