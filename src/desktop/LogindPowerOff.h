#pragma once

#include "PowerOff.h"

// Power-off through systemd-logind on the system bus (org.freedesktop.login1
// Manager.PowerOff), not interactive: where the policy asks for a password the
// call is refused and reported instead of waiting on a prompt.
class LogindPowerOff final : public PowerOff {
public:
    bool powerOff(QString *error) override;
};
