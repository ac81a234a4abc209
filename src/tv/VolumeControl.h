#pragma once

// The volume slider's arithmetic: positions 0 (top, loudest) to 10000
// (bottom, silent); the player's volume is 10000 minus the position. Muting
// remembers the volume and sets 0; unmuting restores it.
class VolumeControl
{
public:
    static constexpr int kMax = 10000;
    static constexpr int kStep = 1000;

    explicit VolumeControl(int position = kMax) { setPosition(position); }

    int position() const { return m_position; }
    void setPosition(int position);
    void VolumeUp() { setPosition(m_position - kStep); }
    void VolumeDown() { setPosition(m_position + kStep); }
    // KTVMute: returns true when the sound is now muted.
    bool KTVMute();
    bool muted() const { return m_muted; }

    int graphVolume() const { return m_muted ? 0 : kMax - m_position; } // 0..10000
    int playerPercent() const { return graphVolume() / 100; }            // 0..100

private:
    int m_position = kMax;
    bool m_muted = false;
    int m_mutedPosition = kMax;
};
