#pragma once

class AdminArguments;

// tavrin-admin report KIND DATE [--branch NAME] [--employee ID] OUTPUT: one report, or with
// --employee that employee's detail, written as .csv, .xlsx or .pdf from the window's computation.
// A branch or employee that does not exist is refused, and nothing is written.
class ReportCommand
{
public:
    // Exit status: 0 written, 1 failed, 2 wrong arguments.
    static int run(const AdminArguments& arguments);
};
