#pragma once

#include <QString>

#include <atomic>
#include <thread>

// Stands between the station and the tests' database server on a socket of its own and passes
// every byte on, until told to cut a connection just after the server has committed a writing
// transaction: the server's answer to that COMMIT never reaches the client, as when a network
// fails at the worst moment.
class ServerProxy
{
public:
    ServerProxy();
    ~ServerProxy();
    ServerProxy(const ServerProxy&) = delete;
    ServerProxy& operator=(const ServerProxy&) = delete;

    // The folder of the proxy's socket: a connection string's host.
    QString host() const { return m_folder; }
    void cutAfterNextCommit() { m_armed = true; }
    bool hasCut() const { return m_cut; }

private:
    void serve(int listener);

    QString m_folder;
    std::string m_serverSocket;
    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_cut{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
