#pragma once

#include <QString>

// Program-wide values of one run, owned by the application object.
struct AppState
{
    QString dataFolder;    // with a trailing "/"
    QString programFolder; // with a trailing "/"
    QString serverBaseAddress;
    // Cleared once a session is fully established; a sign-off notice is sent
    // at the end of a run only when it is clear.
    bool sessionNotStarted = true;
    bool firstPaintPending = true;
    bool autoLogon = false;
};
