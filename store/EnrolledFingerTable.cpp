/*
 * Reads the stored templates directly from the Employee table, skipping employees without one, and
 * reads the version number from EnrolledVersion.
 */
#include "EnrolledFingerTable.h"

#include "Statement.h"

std::vector<EnrolledFingerTable::Finger> EnrolledFingerTable::all(quorvDatabase& db)
{
    Statement select(db, "SELECT oid, finger FROM Employee WHERE length(finger) > 0 ORDER BY oid");
    std::vector<Finger> fingers;
    while (select.next()) {
        fingers.push_back({select.integer(0), select.bytes(1)});
    }
    return fingers;
}

std::int64_t EnrolledFingerTable::version(quorvDatabase& db)
{
    Statement select(db, "SELECT version FROM EnrolledVersion");
    // An EnrolledVersion table with no row reads as version 0.
    return select.next() ? select.integer(0) : 0;
}
