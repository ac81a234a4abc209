#pragma once

#include <QString>

// Program-wide values of one run, owned by the application object.
struct AppState
{
    QString dataFolder;    // with a trailing "/"
    QString programFolder; // with a trailing "/"
    bool firstPaintPending = true;
    bool autoLogon = false;
};
