#pragma once

#include <QByteArray>

// The files a clock station leaves when it is killed: a database file and its write-ahead log.
class CrashedDatabase
{
public:
    // After `works` committed attendance records that no checkpoint has copied into the file yet.
    static CrashedDatabase beforeCheckpoint(int works);
    // The same, killed inside the checkpoint once it has written page 1, with the grown page count,
    // but before it extended the file.
    CrashedDatabase cutAfterFirstPage() const;

    // The size the database file's header gives: its page count times its page size.
    qint64 sizeInHeader() const;
    // Writes both files into the current folder.
    void place() const;

    QByteArray database;
    QByteArray log;
};
