#pragma once

#include "clock/Sounds.h"

#include <QStringList>

// Remembers the sounds played, in order.
class RecordingSounds : public Sounds
{
public:
    void beep() override { played << QStringLiteral("beep"); }
    void exclamation() override { played << QStringLiteral("exclamation"); }

    QStringList played;
};
