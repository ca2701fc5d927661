#include "app/StationApplication.h"
#include "app/TMainForm.h"
#include "clock/DesktopSounds.h"
#include "gui/MaximizedWindow.h"
#include "gui/TYesNoForm.h"
#include "store/TraditionalChinese.h"
#include "store/quorvDatabase.h"

#include <QSemaphore>
#include <QThread>

#include <memory>

namespace {

// The process ends after a fatal storage error; the user sees why first. From the punch thread the
// message goes to the window thread, which may itself be waiting for that thread to end, so the
// wait for the user's answer is bounded.
void showFatalError(const QString& text)
{
    if (QThread::currentThread() == qApp->thread()) {
        TYesNoForm::showMessage(text, nullptr);
        return;
    }
    const auto answered = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(
        qApp,
        [text, answered] {
            TYesNoForm::showMessage(text, nullptr);
            answered->release();
        },
        Qt::QueuedConnection);
    answered->tryAcquire(1, 60000);
}

} // namespace

int main(int argc, char* argv[])
{
    // A scanner library over libfprint runs GLib's default main context on its own thread.
    qputenv("QT_NO_GLIB", "1");
    StationApplication app(argc, argv);
    TraditionalChinese::install();
    QApplication::setFont(TMainForm::stationFont());

    quorvDatabase db;
    quorvDatabase::setFatalHandler(showFatalError);

    DesktopSounds sounds;
    TMainForm station(db, sounds);
    MaximizedWindow::prepare(station);
    station.show();
    const int status = app.exec();
    return status != 0 ? status : station.exitCode();
}
