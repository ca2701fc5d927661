#pragma once

#include <QString>

#include <cstdint>

struct sqlite3;

// The tables of the system and the marks that tell a database of this system from any other file.
class Schema
{
public:
    static constexpr std::int32_t applicationId = 0x54415652; // "TAVR"
    static constexpr int version = 1;

    // Checks the 100-byte SQLite header of an existing file without writing to it.
    static bool headerIsOurs(const QString& path, QString* error);
    // A closed database file is one of this system and sound: our header, every table, and
    // SQLite's integrity check passed. Opens the file only to read it.
    static bool isSoundFile(const QString& path, QString* error);
    // Creates every missing table and index. Returns false with the library's text on failure.
    static bool create(sqlite3* db, QString* error);
    // How many tables of the system the database lacks; -1 with the library's text on failure.
    static int missingTables(sqlite3* db, QString* error);
};
