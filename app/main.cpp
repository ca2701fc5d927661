#include "app/DesktopSounds.h"
#include "app/TMainForm.h"
#include "app/TYesNoForm.h"
#include "store/quorvDatabase.h"

#include <QApplication>
#include <QThread>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("AR PL UMing TW"), 11));

    quorvDatabase db;
    quorvDatabase::setFatalHandler([](const QString& text) {
        // The process ends after the handler; the user sees why first.
        if (QThread::currentThread() == qApp->thread()) {
            TYesNoForm::showMessage(text, nullptr);
        } else {
            QMetaObject::invokeMethod(
                qApp, [text] { TYesNoForm::showMessage(text, nullptr); }, Qt::BlockingQueuedConnection);
        }
    });

    DesktopSounds sounds;
    TMainForm station(db, sounds);
    station.showMaximized();
    return app.exec();
}
