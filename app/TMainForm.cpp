/*
 * Builds the clock station's main window: a presence grid with counters, a date and time clock, a
 * prompt and a message line, and four actions wired through StoreGuard. On the first showing it
 * opens the database, refuses a second running copy, restores column widths and fills the board in
 * one unit of work, then starts a once-a-minute daily backup check and, on a server database,
 * listens for other stations' punches. Punching runs in a PunchLoop moved onto its own QThread,
 * which hands prompt, message and board back by signals. The daily backup is written on another
 * QThread. Closing asks the user unless forced, then saves widths, backs up and stops both
 * threads.
 */
#include "TMainForm.h"

#include "TWorkingForm.h"

#include "clock/ClockText.h"
#include "clock/LoginGate.h"
#include "clock/PresenceBoard.h"
#include "clock/PunchLoop.h"
#include "finger/CancelOperation.h"
#include "gui/FormAction.h"
#include "gui/ModalDialog.h"
#include "gui/StoreGuard.h"
#include "gui/TYesNoForm.h"
#include "maintenance/TBackupForm.h"
#include "master/TSettingForm.h"
#include "store/ColumnWidthTable.h"
#include "store/ConnectionRetryScope.h"
#include "store/DatabaseSetting.h"
#include "store/DateTime.h"
#include "store/EmployeeTable.h"
#include "store/StoreUnavailable.h"
#include "store/UnitOfWork.h"
#include "store/WorkNotices.h"
#include "store/quorvDatabase.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// One grid column: its header text and the width in pixels it starts with, kept until
// restoreColumnWidths applies saved widths.
struct GridColumn
{
    const char* heading;
    int width;
};

// The order here fixes each column's index: the constructor's header loop, the ColumnWidthTable
// rows keyed by col, and applyBoard's cell filling all use the same index, and cells past the
// seventh are dropped.
const GridColumn gridColumns[] = {{"時間", 80}, {"日期", 70}, {"員工", 50}, {"員工名稱", 150},
                                  {"職位", 50}, {"分行", 50}, {"遲到", 50}};
constexpr int gridRowHeight = 28;

const char* const idlePrompt = "按 [開始打卡] 鈕開始打卡";

// 60 × 1000 = 60 000 ms, so after the immediate call in FormShow the check runs once a minute.
constexpr int dailyBackupCheckMilliseconds = 60 * 1000;
// Compared by value with message->text(), so a later success clears the line only while this text
// is still showing and leaves any newer message alone.
const char* const connectionLostText = "與資料庫伺服器的連線中斷, 正在重新連線…";

// A failure shows outcome.error after its prefix; a success shows year/month/day with month and
// day through twoDigits, then the hour and minute from hourMinute.
QString backupMessage(const AutomaticBackup::Outcome& outcome)
{
    if (!outcome.written)
        return QStringLiteral("自動備份失敗: ") + outcome.error;
    const DateTime::Parts at = outcome.at.parts();
    return QStringLiteral("自動備份完成 %1/%2/%3 %4")
        .arg(at.year)
        .arg(ClockText::twoDigits(at.month), ClockText::twoDigits(at.day),
             ClockText::hourMinute(at.hour, at.minute));
}

// The object name lets the label be found by name with findChild.
QLabel* namedLabel(const char* name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// Bound through setDefaultAction, so the button follows the action's text, icon and enabled state;
// it spreads across its cell at a minimum height of 48 pixels.
QToolButton* actionButton(QAction* action, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setMinimumHeight(48);
    return button;
}

} // namespace

// The header declares ActionList1 after the four actions, so it is filled with pointers already
// built; the database is not opened here but in FormShow.
TMainForm::TMainForm(quorvDatabase& db, Sounds& sounds, QWidget* parent)
    : QMainWindow(parent), dateClock(namedLabel("dateClock", {}, this)),
      timeClock(namedLabel("timeClock", {}, this)),
      grid(new QTableWidget(0, int(std::size(gridColumns)), this)),
      prompt(namedLabel("prompt", QString::fromUtf8(idlePrompt), this)),
      message(namedLabel("message", {}, this)), totalWork(namedLabel("totalWork", QStringLiteral("0"), this)),
      totalLate(namedLabel("totalLate", QStringLiteral("0"), this)),
      maxEmployee(namedLabel("maxEmployee", QStringLiteral("0"), this)),
      minEmployee(namedLabel("minEmployee", QStringLiteral("0"), this)),
      totalEmployee(namedLabel("totalEmployee", QStringLiteral("0"), this)),
      totalBranch(namedLabel("totalBranch", QStringLiteral("0"), this)),
      startAction(FormAction::make(this, "startAction", QStringLiteral("開始打卡 f2"), {}, Qt::Key_F2)),
      endAction(FormAction::make(this, "endAction", QStringLiteral("結束打卡 F3"), QStringLiteral("下班"),
                                 Qt::Key_F3)),
      settingAction(FormAction::make(this, "settingAction", QStringLiteral("進入設定 F9"),
                                     QStringLiteral("設定"), Qt::Key_F9)),
      exitAction(FormAction::make(this, "exitAction", {}, QStringLiteral("離開此系統"), Qt::Key_F12)),
      ActionList1{startAction, endAction, settingAction, exitAction},
      punchPauseMilliseconds(PunchLoop::defaultPauseMilliseconds), m_db(db), m_sounds(sounds),
      m_clockTimer(new QTimer(this)), m_dailyBackupTimer(new QTimer(this))
{
    m_dailyBackupTimer->setObjectName(QStringLiteral("dailyBackupTimer"));
    setObjectName(QStringLiteral("TMainForm"));
    setWindowTitle(QStringLiteral("指模打卡系統"));
    exitAction->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    exitAction->setIconText(QStringLiteral("離開 F12")); // the action itself has no caption
    // End stays disabled until punching starts; startActionExecute and endActionExecute switch the
    // three actions between the two states.
    endAction->setEnabled(false);
    // Wired through StoreGuard; an action that is not reaches StationApplication::notify, which
    // catches StoreUnavailable as a last resort.
    StoreGuard::connect(startAction, &QAction::triggered, this, &TMainForm::startActionExecute);
    StoreGuard::connect(endAction, &QAction::triggered, this, &TMainForm::endActionExecute);
    StoreGuard::connect(settingAction, &QAction::triggered, this, &TMainForm::settingActionExecute);
    StoreGuard::connect(exitAction, &QAction::triggered, this, &TMainForm::exitActionExecute);

    grid->setObjectName(QStringLiteral("grid"));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(gridRowHeight);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setStretchLastSection(false);
    // The column count was taken from the size of gridColumns, so each index has a heading and a
    // starting width.
    for (int column = 0; column < grid->columnCount(); ++column) {
        grid->setHorizontalHeaderItem(column,
                                      new QTableWidgetItem(QString::fromUtf8(gridColumns[column].heading)));
        grid->setColumnWidth(column, gridColumns[column].width);
    }

    QFont clockFont = timeClock->font();
    // With the application font set from stationFont in main, an 11-point face becomes 22 points
    // for the clocks.
    clockFont.setPointSize(clockFont.pointSize() * 2);
    clockFont.setBold(true);
    dateClock->setFont(clockFont);
    timeClock->setFont(clockFont);
    QFont messageFont = message->font();
    messageFont.setPointSize(messageFont.pointSize() * 2);
    messageFont.setBold(true);
    message->setFont(messageFont);
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    prompt->setWordWrap(true);

    // Row 0 holds the clocks across both columns, row 1 the grid and the right panel, row 2 the
    // counters and the exit button; column 0 and row 1 take all the stretch, so only the grid
    // grows with the window.
    auto* central = new QWidget(this);
    auto* layout = new QGridLayout(central);
    auto* clocks = new QHBoxLayout;
    clocks->addStretch();
    clocks->addWidget(dateClock);
    clocks->addSpacing(24);
    clocks->addWidget(timeClock);
    layout->addLayout(clocks, 0, 0, 1, 2);
    layout->addWidget(grid, 1, 0);
    layout->addWidget(buildRightPanel(), 1, 1);
    layout->addWidget(buildCounters(), 2, 0);
    layout->addWidget(actionButton(exitAction, central), 2, 1);
    layout->setColumnStretch(0, 1);
    layout->setRowStretch(1, 1);
    setCentralWidget(central);

    connect(m_clockTimer, &QTimer::timeout, this, &TMainForm::updateClocks);
    m_clockTimer->start(1000);
    // Called once so the clocks show a time before the first tick a second later.
    updateClocks();
    // Connected but not started; FormShow starts it only after the database opened, so no check
    // runs before then.
    connect(m_dailyBackupTimer, &QTimer::timeout, this, &TMainForm::dailyBackupCheck);
}

TMainForm::~TMainForm()
{
    // Both threads use m_db and the backup thread writes m_dailyBackupOutcome, so they are stopped
    // and waited for before the members go.
    stopPunchLoop();
    waitForDailyBackup();
}

QFont TMainForm::stationFont()
{
    return QFont(QStringLiteral("AR PL UMing TW"), 11);
}

QWidget* TMainForm::buildRightPanel()
{
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    // Wide enough for a punch message with a four-character name on one line, so that "…上班了."
    // does not break before its end; longer texts wrap onto the lines kept for them.
    const QFontMetrics messageMetrics(message->font());
    const QMargins margins = column->contentsMargins();
    // Width = advance of the sample text + the layout's left and right margins + twice the label
    // margin + 8 spare pixels; the panel takes that or 260, whichever is larger.
    const int messageWidth = messageMetrics.horizontalAdvance(QStringLiteral("員工歐陽大文上班了.")) +
                             margins.left() + margins.right() + 2 * message->margin() + 8;
    panel->setFixedWidth(std::max(260, messageWidth));
    // Three message lines and two prompt lines are reserved even when empty, so the panel does not
    // shift as texts change.
    message->setMinimumHeight(3 * messageMetrics.lineSpacing());
    prompt->setMinimumHeight(2 * QFontMetrics(prompt->font()).lineSpacing());
    column->addWidget(actionButton(startAction, panel));
    column->addWidget(actionButton(endAction, panel));
    column->addSpacing(12);
    column->addWidget(prompt);
    column->addWidget(message, 1);
    column->addWidget(actionButton(settingAction, panel));
    return panel;
}

QWidget* TMainForm::buildCounters()
{
    auto* counters = new QWidget(this);
    auto* row = new QHBoxLayout(counters);
    // Captions pair with the value labels built in the constructor and are laid out left to right
    // in this order.
    const std::pair<const char*, QLabel*> captions[] = {
        {"上班總數:", totalWork},   {"遲到總數:", totalLate},       {"最多人數:", maxEmployee},
        {"最少人數:", minEmployee}, {"總員工人數:", totalEmployee}, {"總分行數量:", totalBranch}};
    for (const auto& [caption, value] : captions) {
        row->addWidget(new QLabel(QString::fromUtf8(caption), counters));
        row->addWidget(value);
        row->addSpacing(16);
    }
    row->addStretch();
    return counters;
}

// Runs every second from m_clockTimer; the date is year/MM/DD, and the time is hourMinute followed
// by two-digit seconds.
void TMainForm::updateClocks()
{
    const DateTime now = DateTime::current();
    dateClock->setText(QStringLiteral("%1/%2/%3")
                           .arg(now.year())
                           .arg(ClockText::twoDigits(now.month()), ClockText::twoDigits(now.day())));
    timeClock->setText(ClockText::hourMinute(now.hour(), now.minute()) + QLatin1Char(':') +
                       ClockText::twoDigits(now.second()));
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // showEvent comes again every time the window is shown again; m_shown keeps the opening work
    // in FormShow to the first one.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TMainForm::FormShow()
{
    // The full error goes to stderr; the dialog adds the server's text only when the setting read
    // from the current directory is a server.
    if (!m_db.open(QStringLiteral("Tavrin"))) {
        std::fprintf(stderr, "%s\n", m_db.errorText().toLocal8Bit().constData());
        // A server's reason is one the user can act on: wrong password, server down, no database.
        const bool onServer = DatabaseSetting::read(QDir::currentPath()).isServer();
        // The database is not open, so FormClose returns true at once and nothing is saved.
        forceClose(onServer ? QStringLiteral("資料庫開啟錯誤.\n%1").arg(m_db.errorText())
                            : QStringLiteral("資料庫開啟錯誤."));
        return;
    }
    // The database is closed before forceClose, so FormClose again accepts the close without
    // asking or saving.
    if (m_db.anotherCopyRunning()) {
        m_db.close();
        forceClose(QStringLiteral("無法同時問啟."));
        return;
    }
    // A writing unit because restoreColumnWidths may insert default rows; it is committed before
    // the backup check begins.
    UnitOfWork work(m_db);
    restoreColumnWidths();
    refreshBoard();
    work.commit();
    // First check at once, then every dailyBackupCheckMilliseconds.
    dailyBackupCheck();
    m_dailyBackupTimer->start(dailyBackupCheckMilliseconds);
    listenToOtherStations();
}

void TMainForm::listenToOtherStations()
{
    // Returns at once for a database that is not a server; no WorkNotices is made.
    if (!m_db.isServer()) {
        return;
    }
    // Parented to the window, so it is destroyed with it.
    auto* notices = new WorkNotices(m_db.connectionString(), m_db.sessionName(), this);
    connect(notices, &WorkNotices::workChanged, this, [this] {
        // Notices that come together are read as one.
        if (!m_boardFollowPending) {
            m_boardFollowPending = true;
            QMetaObject::invokeMethod(this, &TMainForm::followOtherStations, Qt::QueuedConnection);
        }
    });
    connect(notices, &WorkNotices::connectionLost, this,
            [this] { setMessage(QString::fromUtf8(connectionLostText)); });
    connect(notices, &WorkNotices::connectionRestored, this, [this] {
        // Only the loss text is cleared; a punch message shown in the meantime stays.
        if (message->text() == QString::fromUtf8(connectionLostText)) {
            setMessage(QString());
        }
    });
    notices->start();
}

void TMainForm::followOtherStations()
{
    m_boardFollowPending = false;
    // If the read throws StoreUnavailable the board keeps what it last showed and m_db reconnects,
    // with the error text ignored.
    ConnectionRetryScope retrying;
    try {
        UnitOfWork reading(m_db, UnitOfWork::Read);
        refreshBoard();
        reading.commit();
    } catch (const StoreUnavailable&) {
        // The notices' own connection reports the loss and, once back, asks for this again.
        QString error;
        // The next workChanged after the connection returns queues this read again.
        m_db.reconnect(error);
    }
}

void TMainForm::forceClose(const QString& text)
{
    // The message is shown modally first; forcedClose then makes FormClose skip its question and
    // exitCode return 1.
    TYesNoForm::showMessage(text, this);
    forcedClose = true;
    // Closing from inside the first showing would leave the show half done.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TMainForm::restoreColumnWidths()
{
    const std::vector<ColumnWidth> widths = ColumnWidthTable::all(m_db);
    for (const ColumnWidth& saved : widths) {
        // Saved rows whose col is outside the grid are ignored.
        if (saved.col >= 0 && saved.col < grid->columnCount()) {
            grid->setColumnWidth(saved.col, saved.width);
        }
    }
    // With no rows yet, one row per column is inserted with its current width, so
    // saveColumnWidths, which only updates existing rows, has rows to update.
    if (widths.empty()) {
        for (int column = 0; column < grid->columnCount(); ++column) {
            ColumnWidthTable::insert(m_db, {0, std::int8_t(column), std::int16_t(grid->columnWidth(column))});
        }
    }
}

void TMainForm::saveColumnWidths()
{
    UnitOfWork work(m_db);
    // Taken by value so width can be changed before it is written back.
    for (ColumnWidth saved : ColumnWidthTable::all(m_db)) {
        if (saved.col >= 0 && saved.col < grid->columnCount()) {
            saved.width = std::int16_t(grid->columnWidth(saved.col));
            ColumnWidthTable::update(m_db, saved);
        }
    }
    work.commit();
}

void TMainForm::refreshBoard()
{
    applyBoard(PresenceBoard::compute(m_db));
}

void TMainForm::assertWindowThread() const
{
    // Aborts via qFatal if a widget setter runs off the window thread; PunchLoop's signals reach
    // these slots through automatic connections, which queue them onto the window thread.
    if (QThread::currentThread() != thread()) {
        qFatal("a widget of the station was touched from another thread");
    }
}

void TMainForm::setPrompt(const QString& text)
{
    assertWindowThread();
    prompt->setText(text);
}

void TMainForm::setMessage(const QString& text)
{
    assertWindowThread();
    message->setText(text);
}

// The row count is set first, then every cell is replaced by a new item that the table owns; extra
// cells in a row are dropped, and the six counters are set with setNum.
void TMainForm::applyBoard(const BoardSnapshot& board)
{
    assertWindowThread();
    grid->setRowCount(int(board.rows.size()));
    for (int row = 0; row < board.rows.size(); ++row) {
        const QStringList& cells = board.rows[row];
        for (int column = 0; column < cells.size() && column < grid->columnCount(); ++column) {
            grid->setItem(row, column, new QTableWidgetItem(cells[column]));
        }
    }
    totalWork->setNum(board.totalWork);
    totalLate->setNum(board.totalLate);
    maxEmployee->setNum(board.maxEmployee);
    minEmployee->setNum(board.minEmployee);
    totalEmployee->setNum(board.totalEmployee);
    totalBranch->setNum(board.totalBranch);
}

void TMainForm::startActionExecute()
{
    bCancelOperation = true;
    startAction->setEnabled(false);
    settingAction->setEnabled(false);
    endAction->setEnabled(true);
    startPunchLoop();
}

// One loop at a time: a loop still finishing its pause is waited for first.
void TMainForm::startPunchLoop()
{
    // Any earlier loop is first waited for and freed, so the new thread and loop never overwrite
    // pointers that are still running.
    stopPunchLoop();
    bCancelOperation = true;
    m_punchThread = new QThread(this);
    // Made without a parent so it can be moved to the thread; stopPunchLoop deletes it.
    m_punchLoop = new PunchLoop(m_db, m_sounds, punchPauseMilliseconds);
    m_punchLoop->moveToThread(m_punchThread);
    connect(m_punchThread, &QThread::started, m_punchLoop, &PunchLoop::run);
    // Direct, so quit runs on the punch thread as finished is emitted; the thread ends even while
    // the window thread is blocked in stopPunchLoop's wait.
    connect(m_punchLoop, &PunchLoop::finished, m_punchThread, &QThread::quit, Qt::DirectConnection);
    // These connections are automatic, so emissions from the punch thread are queued to the window
    // thread, where assertWindowThread holds.
    connect(m_punchLoop, &PunchLoop::promptChanged, this, &TMainForm::setPrompt);
    connect(m_punchLoop, &PunchLoop::messageChanged, this, &TMainForm::setMessage);
    connect(m_punchLoop, &PunchLoop::boardChanged, this, &TMainForm::applyBoard);
    // Lets the loop end punching the same way the End action does.
    connect(m_punchLoop, &PunchLoop::endRequested, this, &TMainForm::endActionExecute);
    m_punchThread->start();
}

void TMainForm::stopPunchLoop()
{
    if (!m_punchThread) {
        return;
    }
    // Blocks the window thread until run returns and the finished signal has quit the thread.
    m_punchLoop->requestStop();
    m_punchThread->wait();
    delete m_punchLoop;
    delete m_punchThread;
    m_punchLoop = nullptr;
    m_punchThread = nullptr;
}

// Only asks the loop to stop; the thread and loop stay allocated until stopPunchLoop, called on
// the next start, on close or in the destructor, waits for them and deletes them.
void TMainForm::endActionExecute()
{
    bCancelOperation = true;
    if (m_punchLoop) {
        m_punchLoop->requestStop();
    }
    startAction->setEnabled(true);
    settingAction->setEnabled(true);
    endAction->setEnabled(false);
}

void TMainForm::settingActionExecute()
{
    std::int64_t loginEmployee = 0;
    // Read in its own short unit committed before any dialog opens, so no unit of work is held
    // while the user types.
    UnitOfWork gate(m_db, UnitOfWork::Read);
    const bool loginRequired = LoginGate::isRequired(m_db);
    gate.commit();
    if (loginRequired) {
        TWorkingForm login(m_db, this);
        if (ModalDialog::exec(login) != QDialog::Accepted) {
            return;
        }
        UnitOfWork reading(m_db, UnitOfWork::Read);
        const std::optional<Employee> employee = EmployeeTable::find(m_db, login.loginEmployee);
        // Both a found employee and maySettings are needed; an oid with no employee gives a
        // refusal with an empty name.
        const bool allowed = employee && LoginGate::maySettings(m_db, *employee);
        // Nothing was written, so the read unit is rolled back.
        reading.rollback();
        if (!allowed) {
            const QString refusal = QStringLiteral("員工") +
                                    QString::fromStdString(employee ? employee->name : std::string()) +
                                    QStringLiteral("沒有設定權限.");
            message->setText(refusal);
            TYesNoForm::showMessage(refusal, this);
            return;
        }
        // Stays 0 when no login is required.
        loginEmployee = login.loginEmployee;
    }
    {
        // Scoped so the settings dialog is destroyed before the board is read again.
        TSettingForm hub(m_db, this);
        hub.loginEmployee = loginEmployee;
        ModalDialog::exec(hub);
    }
    UnitOfWork reading(m_db, UnitOfWork::Read);
    refreshBoard();
    reading.commit();
}

void TMainForm::exitActionExecute()
{
    // Punching is asked to stop first; close then goes through FormClose, where the user may still
    // keep the window open with punching ended.
    endActionExecute();
    close();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    if (FormClose()) {
        event->accept();
    } else {
        event->ignore();
    }
}

// Returns false when the user keeps the station open.
bool TMainForm::FormClose()
{
    // Nothing to save when the database is not open, which covers both refusals in FormShow.
    if (!m_db.isOpen()) {
        return true;
    }
    if (!forcedClose) {
        if (!TYesNoForm::askYesNo(QStringLiteral("關閉系統?"), this)) {
            return false;
        }
        // Hidden and its shortcuts cleared, so no key can trigger an action during the saving that
        // follows.
        hide();
        for (QAction* action : ActionList1) {
            action->setShortcut(QKeySequence());
        }
    }
    // The timer stops first so no new backup starts; a running one is waited for and its outcome
    // shown before widths are saved and the exit backup runs.
    m_dailyBackupTimer->stop();
    dailyBackupFinished();
    saveColumnWidths();
    TBackupForm(m_db, this).backupOnExit();
    stopPunchLoop();
    m_clockTimer->stop();
    return true;
}

void TMainForm::dailyBackupCheck()
{
    // A dialog may be part way through work of its own.
    if (!m_db.isOpen() || QApplication::activeModalWidget() || m_dailyBackupThread) {
        return;
    }
    // A server away is said on the message line and tried again at the next check.
    ConnectionRetryScope retrying;
    bool due = false;
    try {
        due = m_dailyBackup.claimDailyIfDue(m_db);
    } catch (const StoreUnavailable&) {
        // Returns without starting a backup; the next tick retries.
        setMessage(QString::fromUtf8(connectionLostText));
        return;
    }
    if (due) {
        startDailyBackup();
    } else if (message->text() == QString::fromUtf8(connectionLostText)) {
        setMessage(QString());
    }
}

// Written on a thread and a connection of its own: on a large database it takes seconds, in which
// the board, the clocks and the keys go on.
void TMainForm::startDailyBackup()
{
    const DateTime now = DateTime::current();
    setMessage(QStringLiteral("自動備份開始 %1").arg(ClockText::hourMinute(now.hour(), now.minute())));
    // The lambda runs on the new thread between attach and detach; it writes m_dailyBackupOutcome,
    // which the window thread reads only after waiting for that thread.
    m_dailyBackupThread = QThread::create([this] {
        m_db.attach();
        {
            ConnectionRetryScope retrying;
            try {
                m_dailyBackupOutcome = AutomaticBackup::writeNextSlot(m_db);
            } catch (const StoreUnavailable& lost) {
                // A lost server becomes a failed outcome carrying lost.text(), so the exception
                // does not leave the thread and backupMessage reports it.
                m_dailyBackupOutcome = AutomaticBackup::Outcome{false, {}, lost.text(), {}};
            }
        }
        m_db.detach();
    });
    // The QThread object lives on the window thread, so finished reaches dailyBackupFinished
    // queued on the window thread.
    connect(m_dailyBackupThread, &QThread::finished, this, &TMainForm::dailyBackupFinished);
    m_dailyBackupThread->start();
}

void TMainForm::dailyBackupFinished()
{
    // Returns at once when no thread is held, as when FormClose has already collected the backup.
    if (!m_dailyBackupThread) {
        return;
    }
    waitForDailyBackup();
    setMessage(backupMessage(m_dailyBackupOutcome));
}

void TMainForm::waitForDailyBackup()
{
    if (!m_dailyBackupThread) {
        return;
    }
    // Waits for the thread to finish, then deletes it, since QThread::create gave it no parent.
    m_dailyBackupThread->wait();
    delete m_dailyBackupThread;
    m_dailyBackupThread = nullptr;
}
