#include "StoreGuard.h"

#include "TYesNoForm.h"
#include "store/StoreUnavailable.h"

void StoreGuard::run(QWidget* window, const std::function<void()>& action)
{
    try {
        action();
    } catch (const StoreUnavailable&) {
        // The unit of work has rolled back while unwinding; what was typed is still in the window.
        TYesNoForm::showMessage(refusedText(), window);
    }
}

QString StoreGuard::refusedText()
{
    return QStringLiteral("資料庫伺服器暫時無法連線, 這個動作沒有完成. 請稍後再試.");
}
