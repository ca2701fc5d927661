#pragma once

#include "BoardSnapshot.h"

class quorvDatabase;

// Who is at work now, and the counters below the grid. Reads only; runs inside the caller's unit of work.
class PresenceBoard
{
public:
    static BoardSnapshot compute(quorvDatabase& db);
};
