#pragma once

#include <QString>

class ServerConnection;

// The firm's tables on a server: created in an empty database on first use, recognised by a mark
// of this system, and a database of another program left untouched.
class ServerSchema
{
public:
    static bool prepare(ServerConnection& connection, QString& error);
};
