#pragma once

#include "maintenance/TBackupFile.h"

#include <QDialog>

#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QFileDialog;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QUrl;
class quorvDatabase;

// Backs the database up into an archive and puts an archive back; holds the settings of the
// automatic backups and runs the one on exit.
class TBackupForm : public QDialog
{
    Q_OBJECT

public:
    TBackupForm(quorvDatabase& db, QWidget* owner);

    // The backup on exit, when the settings ask for one; says so when it failed.
    void backupOnExit();

    QPushButton* backup;
    QPushButton* restore;
    QPushButton* NoButton;
    QPushButton* helpButton;
    QCheckBox* everytime;
    QCheckBox* everyday;
    QSpinBox* totalBackup;
    QLineEdit* remainEdit; // the count shown by totalBackup
    QLineEdit* path;
    QProgressBar* ProgressBar1;
    QLabel* helpMessage; // where the help pages are, when no viewer could open them
    QFileDialog* SaveDialog1;
    QFileDialog* OpenDialog1;
    QAction* NoAction;
    QAction* helpAction;
    TBackupFile BackupFile1;

    // What the window asks of the desktop, replaceable by tests: running a file dialog (the file
    // chosen, empty when cancelled), the free space of a folder, opening a help page (false when
    // nothing could show it), and ending the process after a restore.
    std::function<QString(QFileDialog& dialog)> runFileDialog;
    std::function<qint64(const QString& folder)> freeSpace;
    std::function<bool(const QUrl& page)> openPage;
    std::function<void()> endProcess;

public slots:
    void backupClick();
    void restoreClick();
    bool BackupFile1NeedDisk(int volume);
    void BackupFile1Progress(const QString& fileName, int percent);
    void helpActionExecute();
    void NoActionExecute();

protected:
    // Every way of closing the window comes here.
    void done(int result) override;

private:
    void FormClose();
    void loadSettings();
    QString automaticFolder() const;
    qint32 maxSizeFor(const QString& fileName) const;

    quorvDatabase& m_db;
    QString m_archiveName; // the archive being written, which names its further volumes
};
