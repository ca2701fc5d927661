#pragma once

class AdminArguments;

// tavrin-admin restore ARCHIVE: puts the archive's database in place of Tavrin.qor of the
// current folder, or of the server's records when the folder's setting names a server, refusing
// while a clock station has it open.
class RestoreCommand
{
public:
    // Exit status: 0 done, 1 failed or refused, 2 wrong arguments.
    static int run(const AdminArguments& arguments);
};
