#pragma once

#include <QObject>

#include <string>

class QSocketNotifier;
class QTimer;
struct pg_conn;

// Tells a station when another station on the same server has committed a change of the
// attendance records. It listens on a connection of its own and wakes only when the server sends
// something: no query runs while nothing changes. A lost connection is reported and made again.
class WorkNotices : public QObject
{
    Q_OBJECT

public:
    // `ownSessionName`: the application name of this process's connections, whose own changes
    // are not reported back to it.
    WorkNotices(std::string connectionString, std::string ownSessionName, QObject* parent = nullptr);
    ~WorkNotices() override;

    // Connects and starts listening; false when the server cannot be reached now (it is tried
    // again every few seconds).
    bool start();
    bool isListening() const;

signals:
    void workChanged();
    void connectionLost(const QString& text);
    void connectionRestored();

private:
    void readNotices();
    void drop(const QString& text);
    void retry();

    std::string m_connectionString;
    std::string m_ownSessionName;
    pg_conn* m_connection = nullptr;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_retryTimer;
    bool m_lost = false;
};
