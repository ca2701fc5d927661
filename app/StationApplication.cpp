#include "StationApplication.h"

#include "gui/TYesNoForm.h"
#include "store/StoreUnavailable.h"

StationApplication::StationApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool StationApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const StoreUnavailable&) {
        // The unit of work has rolled back while unwinding; what the user typed is still in the
        // window the action came from.
        TYesNoForm::showMessage(actionRefusedText(), activeWindow());
        return false;
    }
}

QString StationApplication::actionRefusedText()
{
    return QStringLiteral("資料庫伺服器暫時無法連線, 這個動作沒有完成. 請稍後再試.");
}
