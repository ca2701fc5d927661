#pragma once

class quorvDatabase;

// The firm of the report and station benchmarks: 200 employees in 5 branches, two completed
// records a working day each, over the years up to lastYear.
class BenchFirm
{
public:
    static constexpr int lastYear = 2026;
    static constexpr int employeeCount = 200;

    // Returns the number of completed records written.
    static long fill(quorvDatabase& db, int years);
};
