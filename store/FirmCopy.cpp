/*
 * Copies every table listed in tables from one quorvDatabase to another. copy first checks each
 * table's column count on both sides against its kinds string, and unless replacing, refuses a
 * destination that holds any record. When replacing, it deletes in reverse order; it then copies
 * in list order, page by page keyed on oid. For a server destination it moves the oid sequences,
 * then compares every table row by row. Rows travel as Value variants, so NULL, integer, text and
 * bytes keep their type and compare exactly. Both units of work are committed only after every
 * check passes.
 */
#include "FirmCopy.h"

#include "Statement.h"
#include "UnitOfWork.h"
#include "quorvDatabase.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <variant>

namespace {

// A table's columns with the kind of each, one letter a column: I integer (NULL for a date not
// set or a reference to nothing), T text, B bytes. The oid comes first.
struct Table
{
    const char* name;
    const char* columns;
    // kinds must hold one letter for each name in columns, in the same order. For example,
    // "ITTTTT" gives Branch six columns.
    const char* kinds;
};

// Each table after the tables it refers to.
const Table tables[] = {
    {"Branch", "oid, name, district, phone, address, remark", "ITTTTT"},
    {"POsition",
     "oid, name, description, permission, canEarlyLeave, earlyEnter, earlyEnterAward, lateEnter, "
     "lateEnterPunish, earlyLeave, earlyLeavePunish, lateLeave, lateLeaveAward",
     "ITTIIIIIIIIII"},
    {"Employee",
     "oid, id, name, hkid, phone, address, email, remark, urgentPerson, urgentPhone, urgentRelation, "
     "password, birthDate, hireDate, married, sex, quit, salary, branch, position, finger",
     "IITTTTTTTTTTIIIIIIIIB"},
    {"Work", "oid, enter, leave, lateEnter, lateLeave, employee", "IIIIII"},
    {"OfficeHour", "oid, week, period, enterHour, enterMinute, leaveHour, leaveMinute, position", "IIIIIIII"},
    {"ColumnWidth", "oid, col, width", "III"},
    {"BackupRecord", "oid, lastBackupDate, everytime, everyday, lastBackup, totalBackup, path", "IIIIIIT"},
    {"WorkChange",
     "oid, work, employee, changed, editor, enterBefore, leaveBefore, lateEnterBefore, lateLeaveBefore, "
     "enterAfter, leaveAfter, lateEnterAfter, lateLeaveAfter",
     "IIIIIIIIIIIII"},
    {"ReportSetting", "oid, forgottenHours", "II"},
};

// Rows read at a time: the attendance history need not fit in memory twice.
constexpr std::int64_t pageRows = 2000;

using Value = std::variant<std::monostate, std::int64_t, std::string, std::vector<std::uint8_t>>;
using Row = std::vector<Value>;

QString nameOf(const Table& table)
{
    return QString::fromUtf8(table.name);
}

int columnsOf(const Table& table)
{
    // The column count comes from the kinds letters, not from the names, so the two strings must
    // agree.
    return int(std::char_traits<char>::length(table.kinds));
}

Value read(const Statement& row, int column, char kind)
{
    // NULL is tested before the kind, so a NULL in any column becomes monostate and is bound back
    // as NULL.
    if (row.isNull(column)) {
        return {};
    }
    switch (kind) {
    case 'T':
        return row.text(column);
    case 'B':
        return row.bytes(column);
    default:
        // Any letter other than T or B, including I, reads as an integer.
        return row.integer(column);
    }
}

void bindValue(Statement& statement, const Value& value)
{
    if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        statement.bind(*integer);
    } else if (const auto* text = std::get_if<std::string>(&value)) {
        statement.bind(*text);
    } else if (const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&value)) {
        statement.bind(*bytes);
    } else {
        statement.bindNull();
    }
}

// The rows after the given oid, in oid order.
std::vector<Row> page(quorvDatabase& db, const Table& table, std::int64_t after)
{
    // Keyset paging: each page starts after the last oid of the previous page, so no row is
    // skipped or repeated, and at most pageRows rows are held at once.
    const std::string sql = std::string("SELECT ") + table.columns + " FROM " + table.name +
                            " WHERE oid > ? ORDER BY oid LIMIT ?";
    Statement select(db, sql.c_str());
    select.bind(after).bind(pageRows);
    std::vector<Row> rows;
    while (select.next()) {
        Row row;
        for (int column = 0; column < columnsOf(table); ++column) {
            row.push_back(read(select, column, table.kinds[column]));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::int64_t oidOf(const Row& row)
{
    // The first column must be a non-NULL integer oid; otherwise std::get throws
    // std::bad_variant_access.
    return std::get<std::int64_t>(row.front());
}

std::int64_t countOf(quorvDatabase& db, const Table& table)
{
    const std::string sql = std::string("SELECT count(*) FROM ") + table.name;
    Statement count(db, sql.c_str());
    return count.next() ? count.integer(0) : 0;
}

// A column this copy does not know of would be lost without a word.
int columnsIn(quorvDatabase& db, const Table& table)
{
    // The SELECT * returns no rows when every oid is set, yet the statement still reports how many
    // columns the table really has.
    const std::string sql = std::string("SELECT * FROM ") + table.name + " WHERE oid IS NULL";
    Statement select(db, sql.c_str());
    select.next();
    return select.columnCount();
}

void removeAll(quorvDatabase& db)
{
    // Reverse order deletes referring tables before the ones they refer to; for example, Employee
    // goes before POsition and Branch.
    for (auto table = std::rbegin(tables); table != std::rend(tables); ++table) {
        const std::string sql = std::string("DELETE FROM ") + table->name;
        Statement(db, sql.c_str()).run();
    }
}

// The server numbers new records after the highest oid copied, and never below a number it has
// already given out.
void moveSequences(quorvDatabase& db)
{
    for (const Table& table : tables) {
        const std::string sequence = std::string("pg_get_serial_sequence('") + table.name + "', 'oid')";
        // setval(x) makes the next nextval return x+1. If the copied maximum oid is 120 and the
        // sequence would next give 45, it is set to 120 and the next record gets 121. If it would
        // give 300, it stays at 300.
        const std::string sql = "SELECT setval(" + sequence +
                                ", GREATEST((SELECT COALESCE(max(oid), 0) FROM " + table.name +
                                "), nextval(" + sequence + ")))";
        Statement(db, sql.c_str()).run();
    }
}

// Parameters of one statement: within what SQLite allows by default, and the server.
constexpr std::size_t statementParameters = 30000;

// One INSERT of `rows` records: the server takes a page in a few round trips, not one a record.
std::string insertSql(const Table& table, std::size_t rows)
{
    // One "(?, ?, ...)" group has one placeholder per column, and the group is repeated once per
    // row.
    std::string record = "(?";
    for (int column = 1; column < columnsOf(table); ++column) {
        record += ", ?";
    }
    record += ')';
    std::string sql = std::string("INSERT INTO ") + table.name + " (" + table.columns + ") VALUES " + record;
    for (std::size_t row = 1; row < rows; ++row) {
        sql += ", " + record;
    }
    return sql;
}

void bindRows(Statement& insert, std::vector<Row>::const_iterator first,
              std::vector<Row>::const_iterator last)
{
    // The same full-size statement runs once per batch, so it is reset before each binding pass.
    insert.reset();
    for (auto row = first; row != last; ++row) {
        // Values are bound row after row and column after column, matching the placeholder order
        // built by insertSql.
        for (const Value& value : *row) {
            bindValue(insert, value);
        }
    }
    insert.run();
}

void copyTable(quorvDatabase& source, quorvDatabase& destination, const Table& table)
{
    // Employee has 21 columns, and 30000 / 21 = 1428, which is below 2000, so a batch is 1428
    // rows. Branch has 6 columns, and 30000 / 6 = 5000, which is capped at 2000. A 2000-row
    // Employee page therefore goes as one full batch of 1428 and a rest of 572.
    const auto batch = std::min(std::ptrdiff_t(pageRows),
                                std::ptrdiff_t(statementParameters / std::size_t(columnsOf(table))));
    Statement full(destination, insertSql(table, std::size_t(batch)).c_str());
    // Starting from the lowest int64 key lets the first page include any oid, even a negative one.
    std::int64_t after = std::numeric_limits<std::int64_t>::min();
    for (std::vector<Row> rows = page(source, table, after); !rows.empty();
         rows = page(source, table, after)) {
        for (auto first = rows.cbegin(); first != rows.cend();) {
            const std::ptrdiff_t count = std::min(batch, rows.cend() - first);
            if (count == batch) {
                bindRows(full, first, first + count);
            } else {
                // A shorter last batch gets its own statement with exactly count placeholder
                // groups.
                Statement rest(destination, insertSql(table, std::size_t(count)).c_str());
                bindRows(rest, first, first + count);
            }
            first += count;
        }
        // Pages come in oid order, so the last row's oid is the key for the next page.
        after = oidOf(rows.back());
    }
}

// What differs between the source and the copy, read through the same typed reads record by
// record and column by column; empty when nothing does.
QString difference(quorvDatabase& source, quorvDatabase& destination, const Table& table)
{
    const std::int64_t expected = countOf(source, table);
    const std::int64_t found = countOf(destination, table);
    // Counts are compared first because the page walk follows source oids and would miss extra
    // destination rows after the last of them.
    if (found != expected) {
        return QStringLiteral("資料表 %1: 來源有 %2 筆記錄, 複製後有 %3 筆")
            .arg(nameOf(table))
            .arg(expected)
            .arg(found);
    }
    std::int64_t after = std::numeric_limits<std::int64_t>::min();
    for (std::vector<Row> rows = page(source, table, after); !rows.empty();
         rows = page(source, table, after)) {
        // The destination page is read with the same key as the source page. Because oids are
        // copied, equal tables give equal pages.
        const std::vector<Row> copied = page(destination, table, after);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Variants compare both type and value, so a NULL and an empty text differ.
            if (i >= copied.size() || copied[i] != rows[i]) {
                return QStringLiteral("資料表 %1: oid %2 的記錄複製後不同")
                    .arg(nameOf(table))
                    .arg(oidOf(rows[i]));
            }
        }
        after = oidOf(rows.back());
    }
    return {};
}

} // namespace

bool FirmCopy::copyIntoEmpty()
{
    return copy(false);
}

bool FirmCopy::replaceAll()
{
    return copy(true);
}

bool FirmCopy::intoNewFile(quorvDatabase& source, const QString& path, std::vector<Count>& counts,
                           QString& error)
{
    {
        // The inner scope destroys the file's connection before its log file is checked.
        quorvDatabase file;
        if (!file.openEmbedded(path)) {
            error = file.errorText();
            return false;
        }
        FirmCopy copy(source, file);
        if (!copy.copyIntoEmpty()) {
            error = copy.errorText();
            return false;
        }
        counts = copy.counts();
        // Closing the last connection copies the log into the file.
    }
    // A non-empty "-wal" file left after closing means the log was not folded into the file, so
    // the file alone would lack records.
    if (QFileInfo(path + QLatin1String("-wal")).size() > 0) {
        error = QStringLiteral("無法把記錄寫入 %1").arg(path);
        return false;
    }
    return true;
}

bool FirmCopy::fail(const QString& text)
{
    m_error = text;
    return false;
}

bool FirmCopy::copy(bool replace)
{
    m_error.clear();
    m_counts.clear();
    // The read snapshot is opened before anything else, so every table is read from one state of
    // the source.
    UnitOfWork snapshot(m_source, UnitOfWork::Read);
    UnitOfWork work(m_destination);
    std::int64_t held = 0;
    for (const Table& table : tables) {
        for (quorvDatabase* db : {&m_source, &m_destination}) {
            // Both sides are checked for every table before anything is deleted or written, so a
            // column mismatch leaves the destination untouched.
            const int columns = columnsIn(*db, table);
            if (columns != columnsOf(table)) {
                return fail(QStringLiteral("資料表 %1 有 %2 欄, 不是本版本的 %3 欄")
                                .arg(nameOf(table))
                                .arg(columns)
                                .arg(columnsOf(table)));
            }
        }
        // held sums destination records across all tables; one record anywhere is enough to refuse
        // copyIntoEmpty.
        held += countOf(m_destination, table);
    }
    if (held > 0 && !replace) {
        return fail(QStringLiteral("目的資料庫已有 %1 筆記錄; 只能複製到空的資料庫").arg(held));
    }
    if (replace) {
        removeAll(m_destination);
    }
    for (const Table& table : tables) {
        copyTable(m_source, m_destination, table);
    }
    // Only the server hands out oids from sequences that the copied oids could collide with.
    if (m_destination.isServer()) {
        moveSequences(m_destination);
    }
    for (const Table& table : tables) {
        const QString problem = difference(m_source, m_destination, table);
        if (!problem.isEmpty()) {
            return fail(problem);
        }
        // The counts are taken from the destination only after it matched the source.
        m_counts.push_back({table.name, countOf(m_destination, table)});
    }
    work.commit();
    snapshot.commit();
    return true;
}
