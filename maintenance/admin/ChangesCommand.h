#pragma once

class AdminArguments;

// tavrin-admin changes [--since DATE]: the corrections trail, oldest first.
class ChangesCommand
{
public:
    // Exit status: 0 listed, 1 failed, 2 wrong arguments.
    static int run(const AdminArguments& arguments);
};
