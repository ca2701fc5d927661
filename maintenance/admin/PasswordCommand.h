#pragma once

class AdminArguments;

// tavrin-admin password EMPLOYEE-ID: sets the employee's settings password, or clears it when
// the new one is empty, so that a firm that forgot its administrator's password can get back
// into its settings. Typed twice without echo on a terminal; one line when piped.
class PasswordCommand
{
public:
    // Exit status: 0 done, 1 failed, 2 wrong arguments.
    static int run(const AdminArguments& arguments);
};
