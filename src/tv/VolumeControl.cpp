/*
 * Keeps the slider position in 0..10000 and remembers it across a mute.
 */
#include "VolumeControl.h"

#include <algorithm>

void VolumeControl::setPosition(int position)
{
    m_position = std::clamp(position, 0, kMax);
    m_muted = false; // moving the slider brings the sound back
}

bool VolumeControl::KTVMute()
{
    // Muting needs audible sound; otherwise the saved position is restored, which is 10000 if none
    // was ever saved.
    if (!m_muted && graphVolume() != 0) {
        m_mutedPosition = m_position;
        m_muted = true;
        return true;
    }
    m_muted = false;
    m_position = m_mutedPosition;
    return false;
}
