#pragma once

#include <QString>

// 16-bit mono PCM WAV files for the calls of the loopback rig: the tone the
// callee plays, and the check that a recording carries it.
namespace ToneWav {

bool writeTone(const QString &path, double frequency, int seconds, int sampleRate = 8000);
// Share (0..1) of the 20 ms frames of the WAV file at path whose energy sits
// mostly at `frequency`; -1 when the file cannot be read.
double toneShare(const QString &path, double frequency);

} // namespace ToneWav
