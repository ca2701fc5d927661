// A clock station whose dialogs print their text instead of waiting for a user.
#include "RecordingSounds.h"
#include "app/TMainForm.h"
#include "gui/TYesNoForm.h"
#include "store/quorvDatabase.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    TYesNoForm::setHook([](const QString& text, bool) {
        std::printf("%s\n", text.toUtf8().constData());
        std::fflush(stdout);
        return true;
    });
    quorvDatabase db;
    RecordingSounds sounds;
    TMainForm station(db, sounds);
    station.show();
    const int status = app.exec();
    return status != 0 ? status : station.exitCode();
}
