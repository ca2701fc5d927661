/*
 * Opens the Tavrin database for admin verbs and reports any failure on the error stream.
 */
#include "AdminDatabase.h"

#include "AdminOutput.h"

#include "store/DatabaseSetting.h"
#include "store/quorvDatabase.h"

#include <QDir>
#include <QFileInfo>

bool AdminDatabase::openExisting(quorvDatabase& db)
{
    // When the current folder's setting names a server, no local Tavrin.qor file is required.
    const bool onServer = DatabaseSetting::read(QDir::currentPath()).isServer();
    if (!onServer && !QFileInfo::exists(QStringLiteral("Tavrin.qor"))) {
        AdminOutput::complain(QStringLiteral("Tavrin.qor: 檔案不存在."));
        return false;
    }
    if (!db.open(QStringLiteral("Tavrin"))) {
        AdminOutput::complain(db.errorText());
        return false;
    }
    return true;
}
