#pragma once

class AdminArguments;

// tavrin-admin demo: loads a demonstration firm into an empty Tavrin.qor of the current folder:
// two branches, an office position and a night-shift position, and six employees enrolled from
// synthetic fingers whose further impressions are left in demo-fingers/ for placing on the
// virtual scanner.
class DemoCommand
{
public:
    // Exit status: 0 done, 1 failed, 2 wrong arguments.
    static int run(const AdminArguments& arguments);
};
