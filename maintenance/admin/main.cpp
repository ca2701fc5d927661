#include "AdminVerbs.h"

#include <QGuiApplication>
#include <QStringList>

#include <cstring>
#include <memory>

int main(int argc, char* argv[])
{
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
    return AdminVerbs::run(QCoreApplication::arguments().mid(1));
}
