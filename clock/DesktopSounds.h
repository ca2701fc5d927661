#pragma once

#include "Sounds.h"

struct ca_context;

// The desktop's event sounds from the freedesktop sound theme: "bell" for a clock-in,
// "dialog-warning" for a clock-out. Silent where no sound system answers.
class DesktopSounds : public Sounds
{
public:
    DesktopSounds();
    ~DesktopSounds() override;
    DesktopSounds(const DesktopSounds&) = delete;
    DesktopSounds& operator=(const DesktopSounds&) = delete;

    void beep() override;
    void exclamation() override;

private:
    void play(const char* eventId);

    ca_context* m_context = nullptr;
};
