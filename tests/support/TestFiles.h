#pragma once

#include <QByteArray>
#include <QString>

// Whole-file reads and writes for tests that compare bytes.
class TestFiles
{
public:
    // Empty when the file cannot be read.
    static QByteArray read(const QString& path);
    // Fails the running test when the file cannot be written.
    static void write(const QString& path, const QByteArray& bytes);
};
