#include "AdminDatabase.h"

#include "AdminOutput.h"

#include "store/quorvDatabase.h"

#include <QFileInfo>

bool AdminDatabase::openExisting(quorvDatabase& db)
{
    if (!QFileInfo::exists(QStringLiteral("Tavrin.qor"))) {
        AdminOutput::complain(QStringLiteral("Tavrin.qor: 檔案不存在."));
        return false;
    }
    if (!db.open(QStringLiteral("Tavrin"))) {
        AdminOutput::complain(db.errorText());
        return false;
    }
    return true;
}
