/*
 * Mints random receipt tokens with libsodium and keeps, prunes and looks them up in the
 * PunchReceipt table.
 */
#include "PunchReceiptTable.h"

#include "Statement.h"

#include <sodium.h>

#include <array>

std::string PunchReceiptTable::newToken()
{
    // sodium_init runs once per process here; its result is not checked.
    static const bool ready = sodium_init() >= 0;
    (void)ready;
    std::array<unsigned char, 16> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    // Two hex digits per byte plus a terminating zero: 33 chars, giving a 32-character token.
    std::array<char, 2 * 16 + 1> text{};
    sodium_bin2hex(text.data(), text.size(), bytes.data(), bytes.size());
    return text.data();
}

void PunchReceiptTable::insert(quorvDatabase& db, const std::string& token, const DateTime& made)
{
    // Prunes before inserting: with made at 10:00, every receipt made before 10:00 the previous
    // day is deleted.
    Statement forget(db, "DELETE FROM PunchReceipt WHERE made < ?");
    forget.bind(made.addSeconds(-24 * 60 * 60));
    forget.run();
    Statement keep(db, "INSERT INTO PunchReceipt (token, made) VALUES (?, ?)");
    keep.bind(token).bind(made);
    keep.run();
}

bool PunchReceiptTable::exists(quorvDatabase& db, const std::string& token)
{
    Statement find(db, "SELECT 1 FROM PunchReceipt WHERE token = ?");
    find.bind(token);
    return find.next();
}
