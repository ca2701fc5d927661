#include "AdminVerbs.h"
#include "store/TraditionalChinese.h"

#include <QGuiApplication>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Standard error carries the tool's own lines only, which never pass through Qt's messages: the
// toolkit's remarks (about a session without XDG_RUNTIME_DIR, under cron or systemd) are dropped.
void keepToolkitQuiet(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char* argv[])
{
    qInstallMessageHandler(keepToolkitQuiet);
    // Reports draw text for their PDF form, which needs the GUI application, never a screen; the
    // other verbs stay without one.
    std::unique_ptr<QCoreApplication> app;
    // A scanner library over libfprint runs GLib's default main context on its own thread.
    qputenv("QT_NO_GLIB", "1");
    if (argc > 1 && std::strcmp(argv[1], "report") == 0) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    TraditionalChinese::install();
    return AdminVerbs::run(QCoreApplication::arguments().mid(1));
}
