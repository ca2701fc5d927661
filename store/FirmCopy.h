#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class quorvDatabase;

// Moves a whole firm between two open databases, the embedded file or a server, either way:
// every table with its oids, read from one snapshot of the source and written in one unit of work,
// which is committed only when every record reads back the same through both databases. Neither
// database may be inside a unit of work of its own when a copy starts.
class FirmCopy
{
public:
    struct Count
    {
        std::string table;
        std::int64_t records = 0;
    };

    FirmCopy(quorvDatabase& source, quorvDatabase& destination) : m_source(source), m_destination(destination)
    {
    }

    // Into a destination that holds no records; one that holds any is refused untouched.
    bool copyIntoEmpty();
    // Replaces every record of the destination; on any failure it keeps its own.
    bool replaceAll();

    // Copies the source into a new embedded database file, closed on return so that the file alone
    // holds every record; counts as counts() gives them.
    static bool intoNewFile(quorvDatabase& source, const QString& path, std::vector<Count>& counts,
                            QString& error);

    // The records of each table as checked, in copying order.
    const std::vector<Count>& counts() const { return m_counts; }
    QString errorText() const { return m_error; }

private:
    bool copy(bool replace);
    bool fail(const QString& text);

    quorvDatabase& m_source;
    quorvDatabase& m_destination;
    std::vector<Count> m_counts;
    QString m_error;
};
