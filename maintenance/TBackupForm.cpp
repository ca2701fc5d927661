/*
 * Dialog that backs the database up into a .qbf archive and restores one, and keeps the
 * automatic-backup settings. The constructor builds the widgets, wires them to the handlers and
 * loads the stored settings. Closing the window saves them again through done and FormClose.
 * Backup and restore both run through a DatabaseArchive that drives the member TBackupFile, whose
 * OnProgress and OnNeedDisk callbacks update the progress bar and size each further volume. The
 * desktop calls (file dialog, free space, help viewer, process exit) go through replaceable
 * std::function members.
 */
#include "TBackupForm.h"

#include "AutomaticBackup.h"
#include "DatabaseArchive.h"
#include "VolumeSpace.h"
#include "gui/StoreGuard.h"
#include "gui/TYesNoForm.h"
#include "gui/WaitCursor.h"
#include "store/quorvDatabase.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>

namespace {

// Looked for in the database folder first, then beside the program, then where the package
// installs them.
const char* const helpPages[] = {"help/BackupForm.htm", "help/install.htm", "server_help/backup.htm"};

// Order of the search: the database folder, then the program's folder, then a share folder one
// level above the program.
QList<QDir> helpFolders(const QString& databaseFolder)
{
    const QDir program(QCoreApplication::applicationDirPath());
    return {QDir(databaseFolder), program, QDir(program.filePath(QStringLiteral("../share/tavrin")))};
}

// Returns an empty string both when the dialog is cancelled and when it is accepted with nothing
// selected; otherwise returns the first selected path.
QString chosenFile(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// The dialog is parented to owner, so Qt deletes it with the window. The save mode accepts a name
// that does not exist yet, while the open mode accepts only an existing file.
QFileDialog* fileDialog(QWidget* owner, QFileDialog::AcceptMode mode, const QString& filter,
                        const QString& proposed)
{
    auto* dialog = new QFileDialog(owner);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The window asks before replacing, in its own words.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setNameFilter(filter);
    // A name typed without a suffix gets ".qbf" appended.
    dialog->setDefaultSuffix(QStringLiteral("qbf"));
    dialog->selectFile(proposed);
    return dialog;
}

// std::_Exit skips static destructors and atexit handlers, and it does not flush C streams, so all
// buffered stdio output is flushed first.
void endAtOnce()
{
    std::fflush(nullptr);
    std::_Exit(0);
}

} // namespace

// Members are initialised in declaration order. remainEdit is found inside totalBackup, so it
// depends on totalBackup being declared before it. The two file dialogs use the db parameter, not
// m_db, which is initialised last.
TBackupForm::TBackupForm(quorvDatabase& db, QWidget* owner)
    : QDialog(owner), backup(new QPushButton(QStringLiteral("執行備份"), this)),
      restore(new QPushButton(QStringLiteral("執行修復 "), this)), NoButton(new QPushButton(this)),
      helpButton(new QPushButton(this)), everytime(new QCheckBox(QStringLiteral("每次離開"), this)),
      everyday(new QCheckBox(QStringLiteral("每日"), this)), totalBackup(new QSpinBox(this)),
      remainEdit(totalBackup->findChild<QLineEdit*>()), path(new QLineEdit(this)),
      ProgressBar1(new QProgressBar(this)), helpMessage(new QLabel(this)),
      SaveDialog1(fileDialog(this, QFileDialog::AcceptSave, QStringLiteral("岑翎備份檔案 (*.qbf)"),
                             db.databaseName())),
      OpenDialog1(fileDialog(this, QFileDialog::AcceptOpen, QStringLiteral("Quorv Backup File (*.qbf)"),
                             db.databaseName())),
      NoAction(new QAction(QStringLiteral("取消 Esc"), this)),
      helpAction(new QAction(QStringLiteral("說明 F1"), this)), runFileDialog(chosenFile),
      freeSpace(VolumeSpace::freeBytes),
      openPage([](const QUrl& page) { return QDesktopServices::openUrl(page); }), endProcess(endAtOnce),
      m_db(db)
{
    setObjectName(QStringLiteral("TBackupForm"));
    setWindowTitle(QStringLiteral("備份"));
    const std::pair<QObject*, const char*> names[] = {{backup, "backup"},
                                                      {restore, "restore"},
                                                      {NoButton, "NoButton"},
                                                      {helpButton, "helpButton"},
                                                      {everytime, "everytime"},
                                                      {everyday, "everyday"},
                                                      {totalBackup, "totalBackup"},
                                                      {remainEdit, "remainEdit"},
                                                      {path, "path"},
                                                      {ProgressBar1, "ProgressBar1"},
                                                      {helpMessage, "helpMessage"},
                                                      {SaveDialog1, "SaveDialog1"},
                                                      {OpenDialog1, "OpenDialog1"},
                                                      {NoAction, "NoAction"},
                                                      {helpAction, "helpAction"}};
    // Gives each object its member name, so findChild can look it up by that name.
    for (const auto& [object, name] : names)
        object->setObjectName(QLatin1String(name));

    NoAction->setShortcut(Qt::Key_Escape);
    helpAction->setShortcut(Qt::Key_F1);
    addAction(NoAction);
    addAction(helpAction);
    NoButton->setText(NoAction->text());
    helpButton->setText(helpAction->text());
    connect(NoButton, &QPushButton::clicked, NoAction, &QAction::trigger);
    connect(helpButton, &QPushButton::clicked, helpAction, &QAction::trigger);
    StoreGuard::connect(NoAction, &QAction::triggered, this, &TBackupForm::NoActionExecute);
    StoreGuard::connect(helpAction, &QAction::triggered, this, &TBackupForm::helpActionExecute);
    StoreGuard::connect(backup, &QPushButton::clicked, this, &TBackupForm::backupClick);
    StoreGuard::connect(restore, &QPushButton::clicked, this, &TBackupForm::restoreClick);
    // Turning autoDefault off means that pressing Enter in the window cannot start a backup or a
    // restore.
    for (QPushButton* button : {backup, restore, NoButton, helpButton})
        button->setAutoDefault(false);

    // These are defaults only. loadSettings, run at the end of the constructor, overwrites all
    // four controls.
    everyday->setChecked(true);
    totalBackup->setRange(1, 100);
    totalBackup->setWrapping(false);
    totalBackup->setValue(7);
    // The count can then be changed only with the spin arrows or the keys, never by typing.
    remainEdit->setReadOnly(true);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->hide();
    helpMessage->setWordWrap(true);
    helpMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    helpMessage->hide();
    SaveDialog1->setWindowTitle(QStringLiteral("請輸入備份檔案"));

    BackupFile1.setTitle(QStringLiteral("Backup Quorv"));
    BackupFile1.setCompressionLevel(TBackupFile::CompressionLevel::Fastest);
    // The lambdas capture this. This is sound because BackupFile1 is a member and cannot outlive
    // the window.
    BackupFile1.OnProgress = [this](const QString& fileName, int percent) {
        BackupFile1Progress(fileName, percent);
    };
    BackupFile1.OnNeedDisk = [this](int volume) { return BackupFile1NeedDisk(volume); };

    auto* automatic = new QGroupBox(QStringLiteral("自動備份"), this);
    auto* settings = new QGridLayout(automatic);
    settings->addWidget(everytime, 0, 0);
    settings->addWidget(everyday, 0, 1);
    settings->addWidget(new QLabel(QStringLiteral("保留數目:"), automatic), 1, 0);
    settings->addWidget(totalBackup, 1, 1);
    settings->addWidget(new QLabel(QStringLiteral("備份位置:"), automatic), 2, 0);
    settings->addWidget(path, 2, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {backup, restore, helpButton, NoButton})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(automatic);
    layout->addLayout(buttons);
    layout->addWidget(ProgressBar1);
    layout->addWidget(helpMessage);

    loadSettings();
}

void TBackupForm::loadSettings()
{
    const BackupRecord record = AutomaticBackup::settings(m_db);
    everytime->setChecked(record.everytime);
    everyday->setChecked(record.everyday);
    // QSpinBox clamps the value, so a stored count outside 1 to 100 is shown as the nearest bound.
    totalBackup->setValue(record.totalBackup);
    path->setText(QString::fromStdString(record.path));
}

void TBackupForm::backupOnExit()
{
    const std::optional<AutomaticBackup::Outcome> outcome = AutomaticBackup::onExit(m_db);
    // No outcome produces no message. A message appears only when an outcome came back with
    // written false.
    if (outcome && !outcome->written)
        TYesNoForm::showMessage(QStringLiteral("備份失敗."), this);
}

qint32 TBackupForm::maxSizeFor(const QString& fileName) const
{
    // Limits the volume to what the folder of fileName can hold, through the absolute path of its
    // folder.
    return VolumeSpace::maxSize(freeSpace(QFileInfo(fileName).absolutePath()));
}

void TBackupForm::backupClick()
{
    const QString fileName = runFileDialog(*SaveDialog1);
    if (fileName.isEmpty())
        return;
    // Not removed here: the new archive replaces it only once it is whole.
    if (QFileInfo::exists(fileName) &&
        !TYesNoForm::askYesNo(fileName + QStringLiteral("已存在, 取代它嗎?"), this))
        return;
    bool written = false;
    {
        WaitCursor wait;
        // The first volume is sized from the free space of the chosen folder. Later volumes are
        // resized in BackupFile1NeedDisk.
        BackupFile1.setMaxSize(maxSizeFor(fileName));
        // Must be set before the run, because BackupFile1NeedDisk derives the names of further
        // volumes from it.
        m_archiveName = fileName;
        ProgressBar1->setValue(0);
        ProgressBar1->show();
        DatabaseArchive database(BackupFile1);
        written = database.backup(m_db, fileName);
        ProgressBar1->hide();
    }
    // The message box is shown after the block closes, so the wait cursor is already gone and the
    // bar is hidden.
    TYesNoForm::showMessage(written ? QStringLiteral("備份完成.") : QStringLiteral("備份失敗."), this);
}

bool TBackupForm::BackupFile1NeedDisk(int volume)
{
    // Answering no returns false, and the run stops.
    if (!TYesNoForm::askYesNo(QStringLiteral("請輸入磁碟片#%1").arg(volume), this, QStringLiteral("確定"),
                              QStringLiteral("取消")))
        return false;
    // The size limit is recomputed for each further volume. With the header's naming, archive
    // x.qbf at volume 2 is measured as x.002.
    BackupFile1.setMaxSize(maxSizeFor(TBackupFile::volumeName(m_archiveName, volume)));
    return true;
}

void TBackupForm::BackupFile1Progress(const QString&, int percent)
{
    // Unchanged percentages return early, so events are processed only when the bar actually
    // moves.
    if (percent == ProgressBar1->value())
        return;
    ProgressBar1->setValue(percent);
    // The run holds the window thread: let the window repaint, but take no input meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString TBackupForm::automaticFolder() const
{
    // Only path is filled in, so the folder follows the text now shown, even if it is not yet
    // saved.
    BackupRecord shown;
    shown.path = path->text().toStdString();
    return AutomaticBackup::folderOf(m_db, shown);
}

void TBackupForm::restoreClick()
{
    OpenDialog1->setDirectory(automaticFolder());
    const QString fileName = runFileDialog(*OpenDialog1);
    if (fileName.isEmpty())
        return;
    if (!QFileInfo::exists(fileName)) {
        TYesNoForm::showMessage(QStringLiteral("檔案不存在."), this);
        return;
    }
    if (!TYesNoForm::askYesNo(QStringLiteral("修復會取代現有的資料庫, 確定嗎?"), this))
        return;
    bool restored = false;
    {
        WaitCursor wait;
        // Zero means no size limit. Any limit left over from an earlier backup is cleared before
        // reading.
        BackupFile1.setMaxSize(0);
        ProgressBar1->setValue(0);
        ProgressBar1->show();
        DatabaseArchive database(BackupFile1);
        if (m_db.isServer()) {
            restored = database.restoreOnServer(fileName, m_db);
        } else {
            // The path is read before close, because the file has to be closed before restore can
            // replace it.
            const QString databaseFile = m_db.filePath();
            m_db.close();
            restored = database.restore(fileName, databaseFile);
        }
        ProgressBar1->hide();
    }
    TYesNoForm::showMessage(restored ? QStringLiteral("修復完成. 請從新執行程式.")
                                     : QStringLiteral("修復失敗. 請從新執行程式."),
                            this);
    // The station started on the old file; the user starts it again on the restored one.
    endProcess();
}

void TBackupForm::helpActionExecute()
{
    QStringList unopened;
    for (const char* page : helpPages) {
        // The break takes only the first folder in which a page exists, even when opening it
        // fails. A page found in no folder is skipped without a word.
        for (const QDir& folder : helpFolders(m_db.rootPath())) {
            const QString file = QDir::cleanPath(folder.filePath(QLatin1String(page)));
            if (QFileInfo::exists(file)) {
                if (!openPage(QUrl::fromLocalFile(file)))
                    unopened << file;
                break;
            }
        }
    }
    // Without a web browser the desktop opens nothing: the user can still read the page elsewhere.
    helpMessage->setVisible(!unopened.isEmpty());
    // The text is set every time, but it is visible only when at least one page was found yet
    // could not be opened.
    helpMessage->setText(QStringLiteral("沒有可開啟說明的程式; 說明在 ") +
                         unopened.join(QStringLiteral(", ")));
}

void TBackupForm::NoActionExecute()
{
    close();
}

void TBackupForm::done(int result)
{
    // The settings are saved before QDialog::done ends exec, so a caller sees them stored once
    // exec returns.
    FormClose();
    QDialog::done(result);
}

// Saves the settings shown; the rotation slot and the last backup's date stay as they are.
void TBackupForm::FormClose()
{
    // This skips the save when the database is closed, for example after a local restore.
    if (!m_db.isOpen())
        return;
    BackupRecord shown;
    shown.everytime = everytime->isChecked();
    shown.everyday = everyday->isChecked();
    // The spin range of 1 to 100 keeps the value within std::int8_t, whose maximum is 127.
    shown.totalBackup = std::int8_t(totalBackup->value());
    shown.path = path->text().toStdString();
    AutomaticBackup::saveSettings(m_db, shown);
}
