#pragma once

class AdminArguments;

// tavrin-admin backup ARCHIVE [--max-size BYTES]: archives Tavrin.qor of the current folder as a
// consistent snapshot, also while a clock station has it open. With --rotate FOLDER [--keep N]
// instead of ARCHIVE, the archive is named by the time into FOLDER, which keeps the newest N.
class BackupCommand
{
public:
    // Exit status: 0 done, 1 failed, 2 wrong arguments.
    static int run(const AdminArguments& arguments);
};
