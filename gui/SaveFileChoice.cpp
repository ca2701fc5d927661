/*
 * Asks for a save path in a Qt file dialog whose default suffix follows the chosen name filter.
 * Replacing an existing file is confirmed through TYesNoForm. The dialog's own overwrite prompt is
 * turned off, so mayReplace is the one place that asks.
 */
#include "gui/SaveFileChoice.h"

#include "gui/TYesNoForm.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// "Excel File (*.xlsx)" -> "xlsx"
QString extensionOf(const QString& filter)
{
    // Takes the first "*.ext" in the filter; a filter without one gives an empty string, and so no
    // default suffix.
    static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
    return pattern.match(filter).captured(1);
}

} // namespace

QString SaveFileChoice::ask(QWidget* owner, const QString& filters)
{
    QFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(filters.split(QStringLiteral(";;")));
    dialog.setDefaultSuffix(extensionOf(dialog.nameFilters().constFirst()));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString& filter) { dialog.setDefaultSuffix(extensionOf(filter)); });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

bool SaveFileChoice::mayReplace(const QString& fileName, QWidget* owner)
{
    return !QFileInfo::exists(fileName) || TYesNoForm::askYesNo(QStringLiteral("檔案存在, 取代它嗎?"), owner);
}
