/*
 * Holds the program's database access for either an embedded SQLite file or a server named by the
 * current folder's DatabaseSetting. Each thread works through its own connection, kept in a map
 * keyed by thread id under m_mutex. Opening makes the opening thread's connection, attach and
 * detach add and remove others, and connection() refuses any thread that never attached. Failures
 * in a unit of work go to failed. A lost server throws StoreUnavailable inside a
 * ConnectionRetryScope, and everything else ends in fatal. A file lock or a server advisory lock
 * records whether another process shares the data.
 */
#include "quorvDatabase.h"

#include "ConnectionRetryScope.h"
#include "DatabaseSetting.h"
#include "Schema.h"
#include "ServerConnection.h"
#include "ServerSchema.h"
#include "SqliteConnection.h"
#include "Statement.h"
#include "StoreUnavailable.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

quorvDatabase::FatalHandler& fatalHandler()
{
    static quorvDatabase::FatalHandler handler;
    return handler;
}

// SQLite's file locking is unsafe on network file systems; optical media cannot be written.
bool isUsableFileSystem(const QString& folder)
{
    struct statfs info
    {
    };
    if (statfs(QFile::encodeName(folder).constData(), &info) != 0) {
        return false;
    }
    // f_type is compared as unsigned long, so values with the top bit set match whatever the
    // field's signedness.
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0x6969UL:     // NFS
    case 0x517BUL:     // SMB
    case 0xFE534D42UL: // SMB2
    case 0xFF534D42UL: // CIFS
    case 0x65735546UL: // FUSE (sshfs and others)
    case 0x01021997UL: // 9p
    case 0x73757245UL: // Coda
    case 0x5346414FUL: // AFS
    case 0x00C36400UL: // Ceph
    case 0x9660UL:     // ISO 9660
    case 0x15013346UL: // UDF
        return false;
    default:
        return true;
    }
}

// Waits for the write lock without limit, as the station's units of work expect.
int waitForever(void*, int attempt)
{
    // Returning nonzero tells SQLite to try again. The first 20 attempts sleep 1 ms and later ones
    // 10 ms, so short waits stay quick without spinning on long ones.
    usleep(attempt < 20 ? 1000 : 10000);
    return 1;
}

bool execute(sqlite3* db, const char* sql, QString& error)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) {
        return true;
    }
    error = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    return false;
}

} // namespace

quorvDatabase::~quorvDatabase()
{
    close();
}

// Closes every connection and the process lock, so a failed open leaves the object closed. It
// always returns false, for use in return statements.
bool quorvDatabase::fail(const QString& text)
{
    m_errorText = text;
    close();
    return false;
}

bool quorvDatabase::open(const QString& name, const QString& fileName)
{
    if (isOpen()) {
        return true;
    }
    m_errorText.clear();
    m_databaseName = name;
    m_fileName = fileName.isEmpty() ? name + QStringLiteral(".qor") : fileName;
    const DatabaseSetting setting = DatabaseSetting::read(QDir::currentPath());
    if (!setting.isValid()) {
        m_errorText = setting.errorText();
        return false;
    }
    m_connectionString = setting.connectionString();
    m_stationName = setting.stationName();
    return isServer() ? openServer() : openFile();
}

bool quorvDatabase::openEmbedded(const QString& fileName)
{
    if (isOpen()) {
        return true;
    }
    m_errorText.clear();
    m_fileName = fileName;
    m_databaseName = QFileInfo(fileName).completeBaseName();
    m_connectionString.clear();
    return openFile();
}

bool quorvDatabase::openOnServer(const std::string& connectionString)
{
    if (isOpen()) {
        return true;
    }
    m_errorText.clear();
    m_databaseName = QStringLiteral("Tavrin");
    m_fileName = m_databaseName + QStringLiteral(".qor");
    m_connectionString = connectionString;
    m_stationName = DatabaseSetting::read(QDir::currentPath()).stationName();
    return openServer();
}

bool quorvDatabase::openFile()
{
    if (m_rootPath.isEmpty()) {
        const QString folder = QDir::currentPath();
        if (!isUsableFileSystem(folder)) {
            m_errorText = QStringLiteral("資料夾 %1 在網路或唯讀媒體上").arg(folder);
            return false;
        }
        m_rootPath = folder;
    }
    const QString path = QDir::current().filePath(m_fileName);
    // A symbolic link is never replaced, even a dangling one. Only an absent path is created, and
    // createFile sets m_errorText when it fails.
    if (!QFileInfo(path).isSymLink() && !QFileInfo::exists(path) && !createFile(path)) {
        return false;
    }
    // Before SQLite opens the file: closing the lock's descriptor after a refusal would drop the
    // locks SQLite holds for this process.
    const bool locked = takeProcessLock(path);
    // takeProcessLock leaves its message in m_errorText. The message is copied because the file is
    // opened and checked first, and a refused lock is only reported after that.
    const QString lockError = m_errorText;
    QString error;
    sqlite3* db = Schema::openIfSound(path, error);
    if (!db) {
        return fail(error);
    }
    if (!locked) {
        sqlite3_close(db);
        return fail(lockError);
    }
    if (!configure(db, error)) {
        sqlite3_close(db);
        return fail(error);
    }
    // From here on the connection is kept, and a failing schema step closes it again through fail.
    keep(std::make_unique<SqliteConnection>(*this, db));
    const int missing = Schema::missingTables(db, error);
    // A negative count is an error, and a positive one builds the whole schema. createAdded runs
    // whenever the checks before it succeed.
    if (missing < 0 || (missing > 0 && !Schema::create(db, error)) || !Schema::createAdded(db, error)) {
        return fail(error);
    }
    return true;
}

bool quorvDatabase::openServer()
{
    m_rootPath = QDir::currentPath();
    QString error;
    std::unique_ptr<DatabaseConnection> connection = newConnection(error);
    if (!connection) {
        return fail(error);
    }
    // The cast holds because newConnection returns ServerConnection::connect's result whenever
    // isServer() is true.
    if (!ServerSchema::prepare(static_cast<ServerConnection&>(*connection), error)) {
        return fail(error);
    }
    keep(std::move(connection));
    // The advisory lock belongs to this thread's session, so reconnect retakes it only on this
    // thread.
    m_stationNameHolder = std::this_thread::get_id();
    // A name already locked by another session means another process runs under the same station
    // name.
    m_sharedWithOtherProcess = !takeStationName();
    return true;
}

std::unique_ptr<DatabaseConnection> quorvDatabase::newConnection(QString& error)
{
    if (!isServer()) {
        sqlite3* db = openConnection(filePath(), error);
        return db ? std::make_unique<SqliteConnection>(*this, db) : nullptr;
    }
    return ServerConnection::connect(*this, m_connectionString, sessionName(), error);
}

// A station's name is held by a session lock of its main connection, which the server drops when
// the process ends, even after a crash.
bool quorvDatabase::takeStationName()
{
    static const std::string sql =
        "SELECT pg_try_advisory_lock(" + std::to_string(Schema::applicationId + 1) + ", hashtext(?))";
    Statement take(*this, sql.c_str());
    take.bind(m_stationName.toStdString());
    // The boolean comes back as text, where true reads "t".
    return take.next() && take.text(0) == "t";
}

void quorvDatabase::keep(std::unique_ptr<DatabaseConnection> connection)
{
    std::lock_guard guard(m_mutex);
    m_connections[std::this_thread::get_id()] = std::move(connection);
}

// A new database is built under a temporary name and linked into place only when complete, so a
// failed first start never leaves a half-made file, and two first starts cannot both win.
bool quorvDatabase::createFile(const QString& path)
{
    // SQLite would apply a log left without its database to the new file.
    if (QFileInfo(path + QLatin1String("-wal")).size() > 0) {
        m_errorText = QStringLiteral("%1-wal 存在, 但沒有它的資料庫 %1").arg(path);
        return false;
    }
    // The temporary name carries the process id, so concurrent first starts use different files.
    // O_EXCL refuses a leftover with the same name.
    const QString temporary = path + QStringLiteral(".%1.new").arg(getpid());
    const QByteArray temporaryName = QFile::encodeName(temporary);
    const int fd = ::open(temporaryName.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        m_errorText = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    ::close(fd);
    QString error;
    sqlite3* db = nullptr;
    bool created =
        sqlite3_open_v2(temporaryName.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        execute(db, "PRAGMA journal_mode=WAL", error) && Schema::create(db, error);
    if (!created && error.isEmpty()) {
        error = QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_close(db);
    // EEXIST means another process linked its file first. That counts as success here, and its
    // file is the one opened.
    if (created && ::link(temporaryName.constData(), QFile::encodeName(path).constData()) != 0 &&
        errno != EEXIST) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        created = false;
    }
    ::unlink(temporaryName.constData());
    if (!created) {
        m_errorText = error;
    }
    return created;
}

// The lock is held until the process ends; the system drops it even after a crash.
bool quorvDatabase::takeProcessLock(const QString& path)
{
    m_processLock.emplace();
    if (m_processLock->tryLock(path)) {
        return true;
    }
    // A lock held by another process is not an error: the file opens shared, and getUsers reports
    // two. Any other failure to lock refuses the open.
    m_sharedWithOtherProcess = m_processLock->isHeldByOther();
    m_errorText = m_processLock->errorText();
    return m_sharedWithOtherProcess;
}

sqlite3* quorvDatabase::openConnection(const QString& path, QString& error)
{
    sqlite3* db = nullptr;
    // NOMUTEX leaves out SQLite's per-connection mutex, since each handle serves a single thread.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        error = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    if (!configure(db, error)) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

bool quorvDatabase::configure(sqlite3* db, QString& error)
{
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_handler(db, waitForever, nullptr);
    // synchronous=FULL syncs on every commit. foreign_keys is a per-connection setting, so every
    // connection must set it.
    return execute(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;", error);
}

bool quorvDatabase::isOpen() const
{
    std::lock_guard guard(m_mutex);
    return !m_connections.empty();
}

int quorvDatabase::getUsers() const
{
    if (!isOpen()) {
        return 0;
    }
    if (!isServer()) {
        // On the embedded file the count is known only as one or at least two, from the process
        // lock.
        return m_sharedWithOtherProcess ? 2 : 1;
    }
    auto& self = const_cast<quorvDatabase&>(*this);
    Statement count(self, "SELECT count(DISTINCT application_name) FROM pg_stat_activity "
                          "WHERE datname = current_database() AND application_name LIKE 'Tavrin %'");
    return count.next() ? int(count.integer(0)) : 1;
}

std::string quorvDatabase::sessionName() const
{
    // Each process names itself, so that the server can count the stations and tell them apart.
    // The server keeps 63 bytes of it; cut where a character begins, so that its copy is the same.
    std::string name = QStringLiteral("Tavrin %1 %2")
                           .arg(QString::number(QCoreApplication::applicationPid()), m_stationName)
                           .toStdString();
    // Example: a 70-byte name is cut to 63. If byte 63 is a UTF-8 continuation byte (10xxxxxx),
    // length steps back to the byte where that character begins, so the whole character is
    // dropped.
    std::size_t length = std::min<std::size_t>(name.size(), 63);
    while (length < name.size() && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) {
        --length;
    }
    name.resize(length);
    return name;
}

bool quorvDatabase::anotherCopyRunning() const
{
    return isOpen() && m_sharedWithOtherProcess;
}

void quorvDatabase::attach()
{
    {
        std::lock_guard guard(m_mutex);
        if (m_connections.count(std::this_thread::get_id())) {
            return;
        }
    }
    QString error;
    std::unique_ptr<DatabaseConnection> connection = newConnection(error);
    if (!connection) {
        // On the server a failed connection counts as a loss: inside a retry scope it throws, and
        // otherwise fatal ends the process.
        if (isServer()) {
            connectionLost(error);
        }
        fatal(error);
    }
    keep(std::move(connection));
}

void quorvDatabase::detach()
{
    std::unique_ptr<DatabaseConnection> connection;
    {
        std::lock_guard guard(m_mutex);
        const auto found = m_connections.find(std::this_thread::get_id());
        if (found == m_connections.end()) {
            return;
        }
        // Moved out so the connection closes after the mutex is released, not while other threads
        // wait for it.
        connection = std::move(found->second);
        m_connections.erase(found);
    }
}

DatabaseConnection& quorvDatabase::connection()
{
    {
        std::lock_guard guard(m_mutex);
        const auto found = m_connections.find(std::this_thread::get_id());
        if (found != m_connections.end()) {
            return *found->second;
        }
    }
    fatal(QStringLiteral("database used by a thread that has not attached"));
}

sqlite3* quorvDatabase::fileConnection()
{
    return isServer() ? nullptr : static_cast<SqliteConnection&>(connection()).handle();
}

bool quorvDatabase::reconnect(QString& error)
{
    if (!isServer()) {
        return true;
    }
    auto& server = static_cast<ServerConnection&>(connection());
    if (!server.reconnect(error)) {
        return false;
    }
    // The station's name went with the old session.
    if (std::this_thread::get_id() == m_stationNameHolder) {
        takeStationName();
    }
    return true;
}

void quorvDatabase::lock()
{
    begin(&DatabaseConnection::beginWrite);
}

void quorvDatabase::beginRead()
{
    begin(&DatabaseConnection::beginRead);
}

void quorvDatabase::begin(bool (DatabaseConnection::*beginUnit)(QString&))
{
    DatabaseConnection& db = connection();
    // A transaction already open is joined rather than nested, so a unit begun inside it starts
    // nothing.
    if (db.inTransaction()) {
        return;
    }
    QString error;
    bool begun = (db.*beginUnit)(error);
    // Nothing of the unit is done yet: a server that went away since the last one is reached again.
    if (!begun && isLost(db) && reconnect(error)) {
        begun = (db.*beginUnit)(error);
    }
    if (!begun) {
        failed(error);
    }
}

void quorvDatabase::commit()
{
    DatabaseConnection& db = connection();
    QString error;
    if (db.inTransaction() && !db.execute("COMMIT", error)) {
        failed(error);
    }
}

void quorvDatabase::rollback()
{
    DatabaseConnection& db = connection();
    QString error;
    // A lost connection has nothing left to roll back; units of work roll back while unwinding.
    if (db.inTransaction() && !db.execute("ROLLBACK", error) && !isLost(db)) {
        fatal(error);
    }
}

void quorvDatabase::close()
{
    std::map<std::thread::id, std::unique_ptr<DatabaseConnection>> connections;
    {
        std::lock_guard guard(m_mutex);
        // Swapped out under the mutex and destroyed after it is released. Closing connections then
        // does not hold the lock, and the process lock is released only after they are all closed.
        connections.swap(m_connections);
    }
    connections.clear();
    m_connectionString.clear();
    m_processLock.reset();
    m_sharedWithOtherProcess = false;
}

bool quorvDatabase::copyFileTo(const QString& path, QString& error)
{
    error.clear();
    const QByteArray target = QFile::encodeName(path);
    // O_EXCL refuses an existing target, so a copy never overwrites a file.
    const int fd = ::open(target.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = QStringLiteral("無法建立 %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    ::close(fd);
    // A connection of its own reads one snapshot whatever this thread's unit of work holds.
    sqlite3* source = openConnection(filePath(), error);
    sqlite3* copy = nullptr;
    bool copied =
        source && sqlite3_open_v2(target.constData(), &copy, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    if (copied) {
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", source, "main");
        // Step -1 copies every page at once. backup_finish accepts a null backup, and its result
        // also decides success.
        copied = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
        copied = sqlite3_backup_finish(backup) == SQLITE_OK && copied;
        if (!copied) {
            error = QString::fromUtf8(sqlite3_errmsg(copy));
        }
    } else if (source) {
        error = QString::fromUtf8(copy ? sqlite3_errmsg(copy) : "out of memory");
    }
    sqlite3_close(copy);
    sqlite3_close(source);
    if (!copied) {
        ::unlink(target.constData());
    }
    return copied;
}

QString quorvDatabase::filePath() const
{
    return QDir(m_rootPath).filePath(m_fileName);
}

void quorvDatabase::fatal(const QString& text)
{
    // Written and flushed before the handler runs, so the text survives even if the handler never
    // returns.
    std::fprintf(stderr, "Tavrin database error: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    if (fatalHandler()) {
        fatalHandler()(text);
    }
    // _Exit ends at once, without destructors or atexit handlers, so no cleanup runs after a
    // storage error.
    std::_Exit(EXIT_FAILURE);
}

void quorvDatabase::connectionLost(const QString& text)
{
    if (ConnectionRetryScope::isActive()) {
        throw StoreUnavailable(text);
    }
    fatal(text);
}

void quorvDatabase::failed(const QString& text)
{
    // Only this thread's connection is checked. When it is lost, connectionLost throws inside a
    // retry scope, and otherwise fatal follows.
    if (isLost(connection())) {
        connectionLost(text);
    }
    fatal(text);
}

bool quorvDatabase::isLost(const DatabaseConnection& connection) const
{
    const auto* server = isServer() ? dynamic_cast<const ServerConnection*>(&connection) : nullptr;
    return server && server->isLost();
}

void quorvDatabase::setFatalHandler(FatalHandler handler)
{
    fatalHandler() = std::move(handler);
}
