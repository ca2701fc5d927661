#pragma once

#include "output/TextTable.h"

#include <QString>

// A report as the print preview lays it out: the heading, then the table with its header row
// repeated on every page and the page footer, written to a PDF file.
class ReportPdf
{
public:
    [[nodiscard]] static bool write(const QString& heading, const TextTable& table, const QString& fileName,
                                    QString& error);
};
