#pragma once

#include "clock/BoardSnapshot.h"
#include "maintenance/AutomaticBackup.h"

#include <QFont>
#include <QList>
#include <QMainWindow>

class PunchLoop;
class QAction;
class QLabel;
class QTableWidget;
class QThread;
class QTimer;
class Sounds;
class quorvDatabase;

// The clock station: presence board, start and end of punching, the way into the settings.
class TMainForm : public QMainWindow
{
    Q_OBJECT

public:
    TMainForm(quorvDatabase& db, Sounds& sounds, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The Ming face the station is drawn in, for the whole application.
    static QFont stationFont();

    QLabel* dateClock;
    QLabel* timeClock;
    QTableWidget* grid;
    QLabel* prompt;
    QLabel* message;
    QLabel* totalWork;
    QLabel* totalLate;
    QLabel* maxEmployee;
    QLabel* minEmployee;
    QLabel* totalEmployee;
    QLabel* totalBranch;

    QAction* startAction;
    QAction* endAction;
    QAction* settingAction;
    QAction* exitAction;
    QList<QAction*> ActionList1;

    bool forcedClose = false;
    // The process's exit status once the window has closed: a refused start is a failure.
    int exitCode() const { return forcedClose ? 1 : 0; }
    // Shortens the pause between punches (tests).
    int punchPauseMilliseconds;

public slots:
    void startActionExecute();
    void endActionExecute();
    void settingActionExecute();
    void exitActionExecute();
    // Rebuilds the board inside the caller's unit of work.
    void refreshBoard();
    void applyBoard(const BoardSnapshot& board);
    void setPrompt(const QString& text);
    void setMessage(const QString& text);
    // Starts the day's automatic backup when none was written today, unless a dialog holds the
    // window thread or one is being written; runs at start-up and every minute.
    void dailyBackupCheck();
    // Reads the board again after another station's punch (a server database only).
    void followOtherStations();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormShow();
    void listenToOtherStations();
    bool FormClose();
    void forceClose(const QString& text);
    void startPunchLoop();
    void stopPunchLoop();
    void assertWindowThread() const;
    void restoreColumnWidths();
    void saveColumnWidths();
    void startDailyBackup();
    void dailyBackupFinished();
    void waitForDailyBackup();
    void updateClocks();
    QWidget* buildRightPanel();
    QWidget* buildCounters();

    quorvDatabase& m_db;
    Sounds& m_sounds;
    QThread* m_punchThread = nullptr;
    PunchLoop* m_punchLoop = nullptr;
    QTimer* m_clockTimer;
    QTimer* m_dailyBackupTimer;
    AutomaticBackup m_dailyBackup;
    QThread* m_dailyBackupThread = nullptr;
    AutomaticBackup::Outcome m_dailyBackupOutcome; // written by that thread, read once it ended
    bool m_shown = false;
    bool m_boardFollowPending = false;
};
