#pragma once

class AdminArguments;

// tavrin-admin scanner [--capture FILE.pgm]: which scanner library the station would load, which
// reader it found and whether it delivers frames; with --capture, waits for a finger and keeps
// its frame as the station's matching sees it.
class ScannerCommand
{
public:
    // Exit status: 0 done, 1 failed, 2 wrong arguments.
    static int run(const AdminArguments& arguments);
};
