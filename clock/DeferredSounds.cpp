#include "DeferredSounds.h"

// Calls each held sound on the target, then clears them so none plays twice.
void DeferredSounds::play()
{
    for (const auto sound : m_pending) {
        (m_target.*sound)();
    }
    m_pending.clear();
}
