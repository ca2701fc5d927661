/*
 * Listens for server notifications on a connection of its own. start() connects and issues LISTEN,
 * and a socket notifier then calls readNotices whenever the socket is readable. Any failure goes
 * to drop, which tears both down and arms a single-shot timer. That timer's retry calls start
 * again until it succeeds.
 */
#include "WorkNotices.h"

#include <QSocketNotifier>
#include <QTimer>

#include <libpq-fe.h>

namespace {

constexpr int retryMilliseconds = 2000;

} // namespace

WorkNotices::WorkNotices(std::string connectionString, std::string ownSessionName, QObject* parent)
    : QObject(parent), m_connectionString(std::move(connectionString)),
      m_ownSessionName(std::move(ownSessionName)), m_retryTimer(new QTimer(this))
{
    m_retryTimer->setSingleShot(true);
    m_retryTimer->setInterval(retryMilliseconds);
    connect(m_retryTimer, &QTimer::timeout, this, &WorkNotices::retry);
}

WorkNotices::~WorkNotices()
{
    delete m_notifier;
    PQfinish(m_connection);
}

bool WorkNotices::isListening() const
{
    return m_notifier != nullptr;
}

bool WorkNotices::start()
{
    // The connect_timeout bounds each attempt to 5 seconds. The final argument 1 lets the
    // connection string passed as dbname expand into its own parameters.
    const char* keywords[] = {"connect_timeout", "dbname", "application_name", nullptr};
    const std::string name = m_ownSessionName + " notices";
    const char* values[] = {"5", m_connectionString.c_str(), name.c_str(), nullptr};
    m_connection = PQconnectdbParams(keywords, values, 1);
    PGresult* result =
        PQstatus(m_connection) == CONNECTION_OK ? PQexec(m_connection, "LISTEN tavrin_work") : nullptr;
    // PQresultStatus of a null result is PGRES_FATAL_ERROR, so a failed connection and a failed
    // LISTEN take the same path.
    const bool listening = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    if (!listening) {
        drop(QString::fromUtf8(PQerrorMessage(m_connection)).trimmed());
        return false;
    }
    m_notifier = new QSocketNotifier(PQsocket(m_connection), QSocketNotifier::Read);
    connect(m_notifier, &QSocketNotifier::activated, this, &WorkNotices::readNotices);
    return true;
}

void WorkNotices::readNotices()
{
    if (!PQconsumeInput(m_connection)) {
        drop(QString::fromUtf8(PQerrorMessage(m_connection)).trimmed());
        return;
    }
    bool othersChanged = false;
    while (PGnotify* notice = PQnotifies(m_connection)) {
        // Each notice's payload is compared with this process's session name. Notices from its own
        // connections are drained but not reported.
        othersChanged = othersChanged || m_ownSessionName != notice->extra;
        PQfreemem(notice);
    }
    if (othersChanged) {
        emit workChanged();
    }
}

void WorkNotices::drop(const QString& text)
{
    delete m_notifier;
    m_notifier = nullptr;
    PQfinish(m_connection);
    m_connection = nullptr;
    // m_lost reports a run of failed retries only once. retry clears it after a success.
    if (!m_lost) {
        m_lost = true;
        emit connectionLost(text);
    }
    m_retryTimer->start();
}

// Changes made while the connection was down were not heard: the board is read again once back.
void WorkNotices::retry()
{
    if (start()) {
        m_lost = false;
        emit connectionRestored();
        emit workChanged();
    }
}
