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

    // Opens an existing database file of this system, lets SQLite recover it from its write-ahead
    // log and returns the connection only when the result is sound and writable. A file that is
    // not ours is only read; on failure the folder is left exactly as it was.
    static sqlite3* openIfSound(const QString& path, QString& error);
    // A closed database file is one of this system, sound, and holds every table.
    static bool isSoundFile(const QString& path, QString& error);
    // Creates every missing table and index. Returns false with the library's text on failure.
    static bool create(sqlite3* db, QString& error);
    // Creates the tables added beside the schema's own and the name search indexes when missing,
    // filling the indexes from the rows already there; a no-op write otherwise.
    static bool createAdded(sqlite3* db, QString& error);
    // How many tables of the system the database lacks; -1 with the library's text on failure.
    static int missingTables(sqlite3* db, QString& error);
    // The statements that create the schema's tables, and those added beside them, in SQLite's
    // words; a server store translates them.
    static const char* tableStatements();
    static const char* addedTableStatements();
};
