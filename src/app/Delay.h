#pragma once

// A responsive pause: window events, timers and clicks keep running while it
// waits, so handlers may run inside it.
void Delay(int milliseconds);
