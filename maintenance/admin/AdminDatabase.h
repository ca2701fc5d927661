#pragma once

class quorvDatabase;

namespace AdminDatabase {

// Opens Tavrin.qor of the current folder, which must exist already: a verb that only reads or
// changes a firm's data never makes an empty database. Or the server's database when the folder's
// setting names one. Complains and answers false otherwise.
bool openExisting(quorvDatabase& db);

} // namespace AdminDatabase
