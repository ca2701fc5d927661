#include "PunchLoop.h"

#include "ClockRules.h"
#include "DeferredSounds.h"
#include "EnrolledFingers.h"

#include "finger/Biopers.h"
#include "finger/ScannerDisplay.h"
#include "store/Clock.h"
#include "store/ConnectionRetryScope.h"
#include "store/DateTime.h"
#include "store/EmployeeTable.h"
#include "store/EnrolledFingerTable.h"
#include "store/PunchReceiptTable.h"
#include "store/StoreUnavailable.h"
#include "store/UnitOfWork.h"
#include "store/quorvDatabase.h"

namespace {

constexpr int pauseStepMilliseconds = 50;
// After a capture that failed by itself (a scanner pulled out, say), so that the loop does not spin.
constexpr int failedCaptureMilliseconds = 500;
// Between attempts to reach a database server that went away.
constexpr int reconnectMilliseconds = 1000;

} // namespace

PunchLoop::PunchLoop(quorvDatabase& db, Sounds& sounds, int pauseMilliseconds)
    : m_db(db), m_sounds(sounds), m_pauseMilliseconds(pauseMilliseconds)
{
    qRegisterMetaType<BoardSnapshot>();
}

void PunchLoop::requestStop()
{
    m_stopRequested = true;
    bCancelOperation = true;
}

bool PunchLoop::stopping() const
{
    return bCancelOperation || m_stopRequested;
}

void PunchLoop::run()
{
    m_db.attach();
    const bool ready = SetSDKDefaultSettings();
    if (m_stopRequested) {
        bCancelOperation = true; // an end pressed while preparing still counts
    }
    if (!ready || bCancelOperation) {
        emit promptChanged(ready ? QStringLiteral("按 [開始打卡] 鈕開始打卡")
                                 : QStringLiteral("未能連接指模機"));
        emit endRequested();
        m_db.detach();
        emit finished();
        return;
    }
    MessageLabel = nullptr;
    while (!stopping()) {
        attempt();
    }
    emit messageChanged(QString());
    emit promptChanged(QStringLiteral("按 [開始打卡] 鈕開始打卡"));
    m_db.detach();
    emit finished();
}

void PunchLoop::attempt()
{
    // A scanner pulled out while fingers are taken is waited for, and said so, until it is back.
    if (!scannerConnected()) {
        emit promptChanged(QStringLiteral("未能連接指模機"));
        pause(failedCaptureMilliseconds);
        return;
    }
    emit promptChanged(QStringLiteral("把你手指放在指模機上."));
    // A request to punch again stays until the next finger.
    if (!m_askedToPunchAgain) {
        emit messageChanged(QString());
    }
    m_askedToPunchAgain = false;
    FTR_DATA sample{0, nullptr};
    if (Identify(sample) == FTR_RETCODE_FAKE_SOURCE) {
        emit messageChanged(QStringLiteral("指模被拒絕: 疑似假手指, 打卡沒有記錄."));
        m_askedToPunchAgain = true; // stays until the next finger
    }
    if (sample.dwSize == 0) {
        pause(failedCaptureMilliseconds);
        return;
    }
    std::optional<PunchResult> punched;
    DeferredSounds sounds(m_sounds);
    const std::string receipt = PunchReceiptTable::newToken();
    bool committing = false;
    bool lost = false;
    try {
        ConnectionRetryScope retrying;
        punchFirstMatch(sounds, receipt, punched, committing);
    } catch (const StoreUnavailable&) {
        lost = true;
    }
    releaseData(sample);
    // A connection lost while committing may have lost only the server's answer.
    if (lost && !waitForServer(committing && punched ? receipt : std::string())) {
        return;
    }
    if (punched) {
        report(*punched, sounds);
    }
    emit promptChanged(QStringLiteral("把你手指離開指模機."));
    if (!punched && !stopping()) {
        emit messageChanged(QStringLiteral("找不到員工指模"));
    }
    pause(m_pauseMilliseconds);
}

// Said only once committed: what the station says has happened is on the server or the disk.
void PunchLoop::report(const PunchResult& punched, DeferredSounds& sounds)
{
    sounds.play();
    if (!punched.message.isEmpty()) {
        emit messageChanged(punched.message);
    }
    if (punched.board) {
        emit boardChanged(*punched.board);
    }
}

// The first employee, oldest first, whose template matches the base sample is punched. The
// comparing is done against one read snapshot with no lock held, so that no other station or
// window waits on it; under the write lock the employee is punched only if no enrollment changed
// meanwhile, else the base sample is compared again.
void PunchLoop::punchFirstMatch(Sounds& sounds, const std::string& receipt,
                                std::optional<PunchResult>& punched, bool& committing)
{
    for (;;) {
        UnitOfWork reading(m_db, UnitOfWork::Read);
        m_fingers.refresh(m_db);
        reading.commit();
        const std::optional<std::int64_t> matched = m_fingers.firstMatch();
        if (m_compared) {
            m_compared();
        }
        if (!matched) {
            UnitOfWork checking(m_db, UnitOfWork::Read);
            const bool unchanged = EnrolledFingerTable::version(m_db) == m_fingers.version();
            checking.commit();
            if (unchanged) {
                return;
            }
            continue;
        }
        UnitOfWork work(m_db);
        if (EnrolledFingerTable::version(m_db) != m_fingers.version()) {
            continue; // rolled back as `work` goes
        }
        const std::optional<Employee> employee = EmployeeTable::find(m_db, *matched);
        if (!employee) {
            continue;
        }
        // Kept out here: a commit whose answer is lost may still have counted.
        punched = ClockRules(m_db, sounds).punch(*employee);
        PunchReceiptTable::insert(m_db, receipt, DateTime::current());
        committing = true;
        work.commit();
        return;
    }
}

// Reconnects; true when the punch whose receipt is given turns out committed. Without a receipt,
// or when it is not there, the punch in hand was rolled back with the lost connection, and the
// employee is asked to punch again once the server is back.
bool PunchLoop::waitForServer(const std::string& receipt)
{
    emit promptChanged(QStringLiteral("與資料庫伺服器的連線中斷, 正在重新連線…"));
    if (receipt.empty()) {
        emit messageChanged(QStringLiteral("打卡沒有記錄."));
    }
    for (;;) {
        QString error;
        while (!stopping() && !m_db.reconnect(error)) {
            pause(reconnectMilliseconds);
        }
        if (stopping()) {
            return false;
        }
        try {
            if (!receipt.empty() && committed(receipt)) {
                return true;
            }
            break;
        } catch (const StoreUnavailable&) {
            // Gone again before it could answer: ask once it is back.
        }
    }
    if (!receipt.empty()) {
        emit messageChanged(QStringLiteral("打卡沒有記錄."));
    }
    emit messageChanged(QStringLiteral("已重新連線到資料庫伺服器, 請再打卡."));
    m_askedToPunchAgain = true;
    return false;
}

bool PunchLoop::committed(const std::string& receipt)
{
    ConnectionRetryScope retrying;
    UnitOfWork reading(m_db, UnitOfWork::Read);
    const bool found = PunchReceiptTable::exists(m_db, receipt);
    reading.commit();
    return found;
}

// A pause between attempts so that the same finger is not taken twice; an end cuts it short.
void PunchLoop::pause(int milliseconds)
{
    for (int waited = 0; waited < milliseconds && !stopping(); waited += pauseStepMilliseconds) {
        Clock::sleep(pauseStepMilliseconds);
    }
}
