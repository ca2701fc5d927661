#pragma once

class quorvDatabase;

// The settings of the reports. Not one of the schema's tables: it is added beside them and holds
// one record at most; while it has none, the defaults hold.
class ReportSettingTable
{
public:
    static constexpr int defaultForgottenHours = 16;

    // How many hours a record may stay open before it counts as a forgotten clock-out.
    static int forgottenHours(quorvDatabase& db);
    static void setForgottenHours(quorvDatabase& db, int hours);
};
