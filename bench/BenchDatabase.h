#pragma once

#include <QtGlobal>

class quorvDatabase;

// The firm the benchmarks measure: employees with enrolled templates (little to compress) and
// years of attendance (much).
class BenchDatabase
{
public:
    // Adds attendance until the file reaches `fileSize` bytes.
    static void build(quorvDatabase& db, qint64 fileSize);
};
