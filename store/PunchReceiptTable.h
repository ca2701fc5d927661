#pragma once

#include "DateTime.h"

#include <string>

class quorvDatabase;

// A punch writes a token of its own in its unit of work, so that a station whose connection was
// lost while the punch was being committed can ask, once connected again, whether it counted.
class PunchReceiptTable
{
public:
    // 128 random bits in hexadecimal: no two punches anywhere share one.
    static std::string newToken();
    // Keeps the token; receipts older than a day, long past any reconnection, go.
    static void insert(quorvDatabase& db, const std::string& token, const DateTime& made);
    static bool exists(quorvDatabase& db, const std::string& token);
};
