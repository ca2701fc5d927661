#pragma once

class AdminArguments;

// tavrin-admin verify ARCHIVE: reads every volume and chunk, lists the files with their sizes
// and dates and reports any damage, writing nothing.
class VerifyCommand
{
public:
    // Exit status: 0 sound, 1 damaged or missing, 2 wrong arguments.
    static int run(const AdminArguments& arguments);
};
