#pragma once

#include "BoardSnapshot.h"
#include "EnrolledFingers.h"
#include "PunchResult.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <optional>
#include <string>

class DeferredSounds;
class Sounds;
class quorvDatabase;

// The clock station at work, on its own thread: take a finger, find whose it is, clock that
// employee in or out, pause, again. It never touches a widget: everything to show leaves as
// queued signals, in the order it happened.
class PunchLoop : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultPauseMilliseconds = 3000;

    PunchLoop(quorvDatabase& db, Sounds& sounds, int pauseMilliseconds = defaultPauseMilliseconds);

    // Ends the loop at its next check, also while the scanner is still being prepared.
    void requestStop();
    // Called on the loop's thread after each comparison, before the write lock is taken: tests
    // change the enrollments there.
    void setComparedHook(std::function<void()> hook) { m_compared = std::move(hook); }

public slots:
    void run();

signals:
    void promptChanged(const QString& text);
    void messageChanged(const QString& text);
    void boardChanged(const BoardSnapshot& board);
    void endRequested();
    void finished();

private:
    bool stopping() const;
    void attempt();
    void punchFirstMatch(Sounds& sounds, const std::string& receipt, std::optional<PunchResult>& punched,
                         bool& committing);
    void report(const PunchResult& punched, DeferredSounds& sounds);
    bool waitForServer(const std::string& receipt);
    bool committed(const std::string& receipt);
    void pause(int milliseconds);

    quorvDatabase& m_db;
    Sounds& m_sounds;
    int m_pauseMilliseconds;
    std::atomic<bool> m_stopRequested{false};
    bool m_askedToPunchAgain = false;
    EnrolledFingers m_fingers;
    std::function<void()> m_compared;
};
