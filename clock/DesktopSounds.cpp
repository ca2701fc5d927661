/*
 * Plays named sound-theme events through libcanberra. When the context cannot be created, the
 * pointer stays null and every sound is skipped without error.
 */
#include "DesktopSounds.h"

#include <canberra.h>

DesktopSounds::DesktopSounds()
{
    if (ca_context_create(&m_context) != CA_SUCCESS) {
        m_context = nullptr;
    }
}

DesktopSounds::~DesktopSounds()
{
    if (m_context) {
        ca_context_destroy(m_context);
    }
}

void DesktopSounds::beep()
{
    play("bell");
}

void DesktopSounds::exclamation()
{
    play("dialog-warning");
}

void DesktopSounds::play(const char* eventId)
{
    if (m_context) {
        ca_context_play(m_context, 0, CA_PROP_EVENT_ID, eventId, nullptr);
    }
}
