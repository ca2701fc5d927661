#pragma once

class AdminArguments;

// tavrin-admin backup ARCHIVE [--max-size BYTES]: archives Tavrin.qor of the current folder as a
// consistent snapshot, also while a clock station has it open.
class BackupCommand
{
public:
    // Exit status: 0 done, 1 failed, 2 wrong arguments.
    static int run(const AdminArguments& arguments);
};
