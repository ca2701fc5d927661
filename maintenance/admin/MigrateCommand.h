#pragma once

class AdminArguments;

// tavrin-admin migrate DESTINATION: moves the firm from Tavrin.qor of the current folder into an
// empty database on a server, or, when the folder's setting names a server, from there into a new
// embedded file; every record is checked in both before the move is committed.
class MigrateCommand
{
public:
    // Exit status: 0 done, 1 failed or refused, 2 wrong arguments.
    static int run(const AdminArguments& arguments);
};
