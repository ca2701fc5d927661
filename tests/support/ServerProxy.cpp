/*
 * Relays the PostgreSQL protocol between the station and the test server over Unix sockets, on a
 * background thread. The constructor binds a socket under the server's socket name in a folder of
 * its own, and serve polls it together with every client/server pair, moving bytes through pass. A
 * MessageReader for each direction splits the stream into messages, so pass can see a writing
 * transaction's COMMIT and the server's next ready signal. cutAfterNextCommit arms one such cut,
 * and hasCut reports it; these flags and m_stop are atomics because both threads use them.
 */
#include "ServerProxy.h"

#include <QDir>
#include <QTemporaryDir>

#include <libpq-fe.h>

#include <cstring>
#include <list>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// The tests' server as its connection string names it.
std::string optionOfTestServer(const char* keyword)
{
    std::string value;
    // PQconninfoParse gives null for a string it cannot parse, which the loop treats as no
    // options; an absent keyword yields an empty string.
    PQconninfoOption* options = PQconninfoParse(qgetenv("TAVRIN_TEST_SERVER").constData(), nullptr);
    for (PQconninfoOption* option = options; option && option->keyword; ++option) {
        if (std::strcmp(option->keyword, keyword) == 0 && option->val)
            value = option->val;
    }
    PQconninfoFree(options);
    return value;
}

sockaddr_un socketAddress(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    return address;
}

std::uint32_t bigEndian32(const char* bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
}

// Splits one direction of the protocol into messages: a type byte and a length, or, for the
// client's first, a length alone.
struct MessageReader
{
    bool untypedFirst;
    std::string pending;

    // The type and body of each message completed by `bytes`.
    std::vector<std::pair<char, std::string>> read(const char* bytes, std::size_t size)
    {
        pending.append(bytes, size);
        std::vector<std::pair<char, std::string>> messages;
        for (;;) {
            // The client's startup message has no type byte, so its header is four bytes long;
            // every later message has five.
            const std::size_t header = untypedFirst ? 4 : 5;
            if (pending.size() < header)
                break;
            const std::size_t length = bigEndian32(pending.data() + header - 4);
            // The length counts itself but not the type byte: a 'Z' message of length 5 spans 1 +
            // 5 = 6 bytes and has a one-byte body.
            const std::size_t whole = header - 4 + length;
            if (pending.size() < whole)
                break;
            messages.emplace_back(untypedFirst ? '\0' : pending[0], pending.substr(header, whole - header));
            pending.erase(0, whole);
            untypedFirst = false;
        }
        return messages;
    }
};

struct Pair
{
    int client;
    int server;
    MessageReader fromClient{true, {}};
    MessageReader fromServer{false, {}};
    bool writing = false; // the transaction under way began as a writer's
    bool cutting = false;
};

bool sendAll(int fd, const char* bytes, std::size_t size)
{
    while (size > 0) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE; partial sends
        // repeat until every byte is out.
        const ssize_t sent = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        bytes += sent;
        size -= std::size_t(sent);
    }
    return true;
}

// Moves what arrived on either side of one connection; false when it is to be closed.
bool pass(Pair& pair, short clientEvents, short serverEvents, std::vector<char>& buffer,
          std::atomic<bool>& armed, std::atomic<bool>& cut)
{
    if (clientEvents & (POLLIN | POLLHUP)) {
        const ssize_t got = ::recv(pair.client, buffer.data(), buffer.size(), 0);
        // Client bytes are forwarded before they are parsed, so the COMMIT reaches the server even
        // on the connection that is about to be cut.
        if (got <= 0 || !sendAll(pair.server, buffer.data(), std::size_t(got)))
            return false;
        for (const auto& [type, body] : pair.fromClient.read(buffer.data(), std::size_t(got))) {
            if (type != 'Q')
                continue;
            // These are prefix tests on simple queries. A BEGIN without READ ONLY marks the
            // transaction as writing, and a writing COMMIT takes the armed flag with exchange, so
            // each arming cuts only one connection.
            if (body.rfind("BEGIN", 0) == 0)
                pair.writing = body.find("READ ONLY") == std::string::npos;
            else if (body.rfind("COMMIT", 0) == 0 && pair.writing && armed.exchange(false))
                pair.cutting = true;
        }
    }
    if (!(serverEvents & (POLLIN | POLLHUP)))
        return true;
    const ssize_t got = ::recv(pair.server, buffer.data(), buffer.size(), 0);
    if (got <= 0)
        return false;
    const auto messages = pair.fromServer.read(buffer.data(), std::size_t(got));
    // While cutting, nothing more from the server is passed on, so the reply to the COMMIT is
    // lost.
    if (!pair.cutting)
        return sendAll(pair.client, buffer.data(), std::size_t(got));
    // The server has answered the COMMIT once it is ready for the next query.
    for (const auto& message : messages) {
        if (message.first == 'Z') {
            // ReadyForQuery ('Z') closes both sockets: the commit has completed on the server, but
            // the client never hears of it.
            cut = true;
            return false;
        }
    }
    return true;
}

} // namespace

ServerProxy::ServerProxy()
{
    // Being static, one folder serves every proxy in the process and lasts until the program ends.
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/tavrin-proxy-XXXXXX"));
    m_folder = folder.path();
    const std::string port = optionOfTestServer("port");
    m_serverSocket = optionOfTestServer("host") + "/.s.PGSQL." + port;
    const std::string own = m_folder.toStdString() + "/.s.PGSQL." + port;
    ::unlink(own.c_str());
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = socketAddress(own);
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener, 16) != 0) {
        qFatal("the proxy cannot listen on %s", own.c_str());
    }
    m_thread = std::thread([this, listener] { serve(listener); });
}

ServerProxy::~ServerProxy()
{
    m_stop = true;
    m_thread.join();
}

void ServerProxy::serve(int listener)
{
    std::list<Pair> pairs;
    std::vector<char> buffer(65536);
    while (!m_stop) {
        std::vector<pollfd> watched;
        for (const Pair& pair : pairs) {
            watched.push_back({pair.client, POLLIN, 0});
            watched.push_back({pair.server, POLLIN, 0});
        }
        watched.push_back({listener, POLLIN, 0});
        if (::poll(watched.data(), watched.size(), 50) <= 0)
            continue;
        std::size_t index = 0;
        // index grows by two for each pair, even one that is erased, so it stays in step with the
        // poll list; new pairs are added only after this loop.
        for (auto pair = pairs.begin(); pair != pairs.end(); index += 2) {
            const bool open =
                pass(*pair, watched[index].revents, watched[index + 1].revents, buffer, m_armed, m_cut);
            if (open) {
                ++pair;
                continue;
            }
            ::close(pair->client);
            ::close(pair->server);
            pair = pairs.erase(pair);
        }
        if (watched.back().revents & POLLIN) {
            const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const sockaddr_un address = socketAddress(m_serverSocket);
            if (::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
                pairs.push_back({client, server});
            } else {
                ::close(client);
                ::close(server);
            }
        }
    }
    for (const Pair& pair : pairs) {
        ::close(pair.client);
        ::close(pair.server);
    }
    ::close(listener);
}
