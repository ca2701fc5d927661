/*
 * Runs the store's SQL on a PostgreSQL server through libpq. ServerQuery collects each bound
 * parameter as a string with its server type, and on the first call to next() asks
 * ServerConnection::preparedName for a statement prepared once per connection for that SQL and
 * those types, executes it and walks the fetched rows. Any failure goes to the database object,
 * first as a lost connection when the link is down, then as fatal. Connection failures are turned
 * into texts built from the parsed connection fields, never from the raw string.
 */
#include "ServerConnection.h"

#include "Schema.h"
#include "quorvDatabase.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstring>

namespace {

// The server's type numbers of the three kinds of value the store binds.
constexpr unsigned int8Type = 20;
constexpr unsigned textType = 25;
constexpr unsigned byteaType = 17;

// Without a limit of its own, libpq waits for an unreachable host as long as the system does.
constexpr const char* defaultConnectTimeout = "5";

// The connection's last error, trimmed of the trailing newline libpq adds.
QString serverText(pg_conn* handle)
{
    return QString::fromUtf8(PQerrorMessage(handle)).trimmed();
}

QString resultText(pg_conn* handle, const PGresult* result)
{
    // A null result or one with an empty message falls back to the connection's own error text.
    const char* message = result ? PQresultErrorMessage(result) : nullptr;
    return message && *message ? QString::fromUtf8(message).trimmed() : serverText(handle);
}

// The connection's fields a user may see: never its password.
QString describe(const std::string& connectionString)
{
    char* parseError = nullptr;
    // The parse error is freed unread, since it may quote pieces of the string.
    PQconninfoOption* options = PQconninfoParse(connectionString.c_str(), &parseError);
    PQfreemem(parseError);
    if (!options) {
        return QStringLiteral("(無法解讀的連線設定)");
    }
    QString host;
    QString port;
    QString database;
    QString user;
    // The option array ends at an entry with a null keyword; options left unset have a null value
    // and are skipped.
    for (PQconninfoOption* option = options; option->keyword; ++option) {
        if (!option->val) {
            continue;
        }
        const QString value = QString::fromUtf8(option->val);
        // Either host or hostaddr fills the host; when both are set, the one later in libpq's list
        // wins.
        if (std::strcmp(option->keyword, "host") == 0 || std::strcmp(option->keyword, "hostaddr") == 0) {
            host = value;
        } else if (std::strcmp(option->keyword, "port") == 0) {
            port = value;
        } else if (std::strcmp(option->keyword, "dbname") == 0) {
            database = value;
        } else if (std::strcmp(option->keyword, "user") == 0) {
            user = value;
        }
    }
    PQconninfoFree(options);
    // For example, user=clerk port=5433 dbname=firm with no host gives
    // "clerk@localhost:5433/firm".
    QString text = host.isEmpty() ? QStringLiteral("localhost") : host;
    if (!port.isEmpty()) {
        text += QLatin1Char(':') + port;
    }
    if (!database.isEmpty()) {
        text += QLatin1Char('/') + database;
    }
    if (!user.isEmpty()) {
        text = user + QLatin1Char('@') + text;
    }
    return text;
}

// One statement on the server. Parameters are numbered from 1 as in SQLite, and the statement is
// prepared and run only on the first call to next().
class ServerQuery : public PreparedQuery
{
public:
    ServerQuery(ServerConnection& connection, const char* sql)
        : m_connection(connection), m_sql(ServerConnection::translate(sql))
    {
    }
    ~ServerQuery() override { PQclear(m_result); }
    ServerQuery(const ServerQuery&) = delete;
    ServerQuery& operator=(const ServerQuery&) = delete;

    // Integers travel as decimal text typed as int8.
    void bindInteger(int parameter, std::int64_t value) override
    {
        set(parameter, std::to_string(value), int8Type, false);
    }
    void bindText(int parameter, const std::string& text) override { set(parameter, text, textType, false); }
    // Bytes are sent in binary format, so they need no escaping.
    void bindBytes(int parameter, const std::vector<std::uint8_t>& bytes) override
    {
        set(parameter, std::string(bytes.begin(), bytes.end()), byteaType, true);
    }
    // The type is still set so the prepared statement gets the right parameter type. The null flag
    // is raised after set(), which clears it.
    void bindNull(int parameter, Kind kind) override
    {
        const unsigned type = kind == Kind::Integer ? int8Type : kind == Kind::Text ? textType : byteaType;
        set(parameter, {}, type, false);
        m_isNull[std::size_t(parameter - 1)] = true;
    }

    bool next() override
    {
        if (!m_result) {
            run();
        }
        // m_row starts at -1, so the first call lands on row 0. libpq holds every row of the
        // result at once.
        return ++m_row < PQntuples(m_result);
    }
    // Bindings are cleared too, so a reused query must bind every parameter again.
    void reset() override
    {
        PQclear(m_result);
        m_result = nullptr;
        m_row = -1;
        m_values.clear();
        m_types.clear();
        m_binary.clear();
        m_isNull.clear();
    }
    std::int64_t changedRows() const override
    {
        // Commands without a count give "", which toInteger reads as 0.
        const char* count = m_result ? PQcmdTuples(m_result) : "";
        return toInteger(count, std::strlen(count));
    }
    std::int64_t lastInsertOid() override
    {
        // lastval() belongs to the session, so a separate query on the same connection sees the
        // last sequence value it drew. It gives 0 when no row comes back.
        ServerQuery last(m_connection, "SELECT lastval()");
        return last.next() ? last.integer(0) : 0;
    }

    int columnCount() const override { return m_result ? PQnfields(m_result) : 0; }
    // Row reads use the row chosen by next() and are meaningful only after it returned true.
    bool isNull(int column) const override { return PQgetisnull(m_result, m_row, column) != 0; }
    std::int64_t integer(int column) const override
    {
        return toInteger(PQgetvalue(m_result, m_row, column),
                         std::size_t(PQgetlength(m_result, m_row, column)));
    }
    std::string text(int column) const override
    {
        return {PQgetvalue(m_result, m_row, column), std::size_t(PQgetlength(m_result, m_row, column))};
    }
    std::vector<std::uint8_t> bytes(int column) const override
    {
        std::size_t length = 0;
        // Results are requested in text format, so bytea arrives escaped and is unescaped here. A
        // null result gives an empty vector.
        unsigned char* raw = PQunescapeBytea(
            reinterpret_cast<const unsigned char*>(PQgetvalue(m_result, m_row, column)), &length);
        std::vector<std::uint8_t> bytes(raw, raw + (raw ? length : 0));
        PQfreemem(raw);
        return bytes;
    }

private:
    static std::int64_t toInteger(const char* text, std::size_t length)
    {
        std::int64_t value = 0;
        // Text with no leading digits leaves the value at 0.
        std::from_chars(text, text + length, value);
        return value;
    }

    void set(int parameter, std::string value, unsigned type, bool binary)
    {
        // All four vectors grow together and stay the same length. Binding parameter 3 first
        // leaves parameters 1 and 2 as empty, non-null text until they are bound.
        const auto index = std::size_t(parameter - 1);
        if (m_values.size() <= index) {
            m_values.resize(index + 1);
            m_types.resize(index + 1, textType);
            m_binary.resize(index + 1, 0);
            m_isNull.resize(index + 1, false);
        }
        m_values[index] = std::move(value);
        m_types[index] = type;
        m_binary[index] = binary ? 1 : 0;
        m_isNull[index] = false;
    }

    void run()
    {
        QString error;
        // The same SQL bound with different types is prepared under a separate name.
        const std::string* name = m_connection.preparedName(m_sql, m_types, error);
        if (!name) {
            // fail() is declared not to return, so name is not null below.
            fail(error);
        }
        std::vector<const char*> values(m_values.size());
        std::vector<int> lengths(m_values.size());
        for (std::size_t i = 0; i < m_values.size(); ++i) {
            // A null pointer is how libpq is told a parameter is SQL NULL.
            values[i] = m_isNull[i] ? nullptr : m_values[i].data();
            lengths[i] = int(m_values[i].size());
        }
        // The last argument, 0, asks for every result column in text format.
        m_result = PQexecPrepared(m_connection.handle(), name->c_str(), int(values.size()), values.data(),
                                  lengths.data(), m_binary.data(), 0);
        const ExecStatusType status = PQresultStatus(m_result);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            fail(resultText(m_connection.handle(), m_result));
        }
    }

    // A lost connection is reported before the fatal call, so the database object can tell a
    // dropped server from a failed statement.
    [[noreturn]] void fail(const QString& text)
    {
        if (m_connection.isLost()) {
            m_connection.database().connectionLost(text);
        }
        m_connection.database().fatal(text);
    }

    ServerConnection& m_connection;
    std::string m_sql;
    std::vector<std::string> m_values;
    std::vector<unsigned> m_types;
    std::vector<int> m_binary;
    std::vector<bool> m_isNull;
    PGresult* m_result = nullptr;
    int m_row = -1;
};

} // namespace

// Takes ownership of the handle; the destructor finishes it.
ServerConnection::ServerConnection(quorvDatabase& db, pg_conn* handle) : m_db(db), m_handle(handle) {}

std::unique_ptr<ServerConnection> ServerConnection::connect(quorvDatabase& db,
                                                            const std::string& connectionString,
                                                            const std::string& applicationName,
                                                            QString& error)
{
    // Later keywords win over the connection string's own; earlier ones are defaults it may change.
    const char* keywords[] = {"connect_timeout", "dbname", "application_name", "client_encoding", nullptr};
    const char* values[] = {defaultConnectTimeout, connectionString.c_str(), applicationName.c_str(), "UTF8",
                            nullptr};
    // The 1 lets the dbname value expand as a whole connection string. Keywords later in the array
    // then override its fields, and earlier ones serve as its defaults.
    pg_conn* handle = PQconnectdbParams(keywords, values, 1);
    // A null handle means libpq could not allocate one.
    if (!handle || PQstatus(handle) != CONNECTION_OK) {
        error = connectionFailureText(connectionString,
                                      handle ? serverText(handle) : QStringLiteral("out of memory"));
        PQfinish(handle);
        return nullptr;
    }
    // The server's notices ("already exists, skipping") are not for the user.
    PQsetNoticeProcessor(
        handle, [](void*, const char*) {}, nullptr);
    return std::unique_ptr<ServerConnection>(new ServerConnection(db, handle));
}

ServerConnection::~ServerConnection()
{
    PQfinish(m_handle);
}

QString ServerConnection::connectionFailureText(const std::string& connectionString, const QString& reason)
{
    // The string is parsed only to test that it can be read; the options are freed at once, and
    // the pointer is only compared with null afterwards.
    PQconninfoOption* options = PQconninfoParse(connectionString.c_str(), nullptr);
    PQconninfoFree(options);
    if (!options) {
        // libpq's reason would quote pieces of the string, which may be a password.
        return QStringLiteral("無法連線到資料庫伺服器: 連線設定無法解讀");
    }
    const QString server = describe(connectionString);
    QString text;
    // libpq's English wording is matched by substrings, giving one of four user texts. The raw
    // reason is always appended on its own line.
    if (reason.contains(QLatin1String("password authentication failed")) ||
        reason.contains(QLatin1String("no password supplied")) ||
        (reason.contains(QLatin1String("role \"")) && reason.contains(QLatin1String("does not exist")))) {
        text = QStringLiteral("資料庫伺服器 %1 拒絕登入: 使用者或密碼錯誤").arg(server);
    } else if (reason.contains(QLatin1String("database \"")) &&
               reason.contains(QLatin1String("does not exist"))) {
        text = QStringLiteral("資料庫伺服器上沒有這個資料庫: %1").arg(server);
    } else if (reason.contains(QLatin1String("Connection refused")) ||
               reason.contains(QLatin1String("could not translate host name")) ||
               reason.contains(QLatin1String("timeout expired")) ||
               reason.contains(QLatin1String("No route to host")) ||
               reason.contains(QLatin1String("No such file or directory")) ||
               reason.contains(QLatin1String("Network is unreachable"))) {
        text = QStringLiteral("無法連線到資料庫伺服器 %1: 伺服器沒有回應").arg(server);
    } else {
        text = QStringLiteral("無法連線到資料庫伺服器 %1").arg(server);
    }
    return text + QStringLiteral("\n(%1)").arg(reason);
}

// SQLite's ? marks outside single quotes become $1, $2, … in order, and "INDEXED BY name " is
// dropped. For example, "FROM t INDEXED BY tIdx WHERE x = ?" becomes "FROM t WHERE x = $1".
// Doubled quotes inside a literal toggle twice, so quoting stays in step.
std::string ServerConnection::translate(const char* sql)
{
    static const char hint[] = "INDEXED BY ";
    std::string out;
    int parameter = 0;
    bool quoted = false;
    for (const char* p = sql; *p; ++p) {
        if (*p == '\'') {
            quoted = !quoted;
        }
        if (!quoted && *p == '?') {
            out += '$' + std::to_string(++parameter);
        } else if (!quoted && std::strncmp(p, hint, sizeof hint - 1) == 0) {
            // p now points at the first character of the index name; the loop stops on its last
            // character, then the following space is skipped too.
            p += sizeof hint - 1;
            while (p[1] && p[1] != ' ') {
                ++p;
            }
            if (p[1] == ' ') {
                ++p;
            }
        } else {
            out += *p;
        }
    }
    return out;
}

const std::string* ServerConnection::preparedName(const std::string& sql, const std::vector<unsigned>& types,
                                                  QString& error)
{
    // The key joins the SQL and each type with NUL separators, so different type lists never
    // collide.
    std::string key = sql;
    for (const unsigned type : types) {
        key += '\0' + std::to_string(type);
    }
    const auto found = m_prepared.find(key);
    if (found != m_prepared.end()) {
        return &found->second;
    }
    // Names run q1, q2, …, by the map's size, and stay unique until reconnect() clears the map. A
    // failed preparation is not cached.
    std::string name = 'q' + std::to_string(m_prepared.size() + 1);
    PGresult* result = PQprepare(m_handle, name.c_str(), sql.c_str(), int(types.size()),
                                 reinterpret_cast<const Oid*>(types.data()));
    const bool prepared = PQresultStatus(result) == PGRES_COMMAND_OK;
    if (!prepared) {
        error = resultText(m_handle, result);
    }
    PQclear(result);
    // std::map keeps its nodes in place, so the returned pointer stays valid until the map is
    // cleared.
    return prepared ? &m_prepared.emplace(std::move(key), std::move(name)).first->second : nullptr;
}

std::unique_ptr<PreparedQuery> ServerConnection::prepare(const char* sql)
{
    return std::make_unique<ServerQuery>(*this, sql);
}

bool ServerConnection::execute(const char* sql, QString& error)
{
    // PQexec accepts several statements separated by semicolons, as beginWrite relies on; the
    // status is that of the last one.
    PGresult* result = PQexec(m_handle, sql);
    const ExecStatusType status = PQresultStatus(result);
    const bool done = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!done) {
        error = resultText(m_handle, result);
    }
    PQclear(result);
    return done;
}

bool ServerConnection::inTransaction() const
{
    const PGTransactionStatusType status = PQtransactionStatus(m_handle);
    // A transaction that failed still counts as open until it is ended.
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

bool ServerConnection::beginWrite(QString& error)
{
    // One lock for the whole firm, held to the end of the transaction: units of work of every
    // station run one after another, as the threads of one station do on the embedded file. Each
    // statement after it sees everything committed before the lock was granted.
    static const std::string sql = "BEGIN ISOLATION LEVEL READ COMMITTED; SELECT pg_advisory_xact_lock(" +
                                   std::to_string(Schema::applicationId) + ", 0)";
    return execute(sql.c_str(), error);
}

bool ServerConnection::beginRead(QString& error)
{
    // Read only, with one snapshot for the whole transaction, taken at its first statement.
    return execute("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", error);
}

bool ServerConnection::isLost() const
{
    return PQstatus(m_handle) == CONNECTION_BAD;
}

bool ServerConnection::reconnect(QString& error)
{
    // The server forgets prepared statements with its old session, so the cached names must go
    // before the reset.
    m_prepared.clear();
    PQreset(m_handle);
    if (PQstatus(m_handle) == CONNECTION_OK) {
        return true;
    }
    error = serverText(m_handle);
    return false;
}
