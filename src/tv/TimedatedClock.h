#pragma once

#include "ClockSync.h"

// The system clock through systemd-timedated on the system bus. Setting it
// needs the desktop's permission (polkit); a refusal is reported, never hidden.
class TimedatedClock final : public SystemClock
{
public:
    bool setLocalTime(const QDateTime &local, QString *error) override;
};
