#pragma once

#include <QString>

// Switching the computer off. Returns false, with the reason, when the
// system refuses (no right to, an inhibitor, no service to ask).
class PowerOff {
public:
    virtual ~PowerOff() = default;
    virtual bool powerOff(QString *error) = 0;
};
