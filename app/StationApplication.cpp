#include "StationApplication.h"

#include "gui/StoreGuard.h"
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
        TYesNoForm::showMessage(StoreGuard::refusedText(), activeWindow());
        return false;
    }
}
