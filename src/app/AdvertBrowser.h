#pragma once

#include <QString>

// The browser that shows advertisement pages over the video.
class AdvertBrowser
{
public:
    virtual ~AdvertBrowser() = default;
    virtual void open(const QString &address) = 0;
    // The blank page shown when an advertisement ends.
    virtual void showBlank() = 0;
};
