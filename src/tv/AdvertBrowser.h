#pragma once

#include <QString>
#include <functional>

// The browser that shows advertisement pages over the video.
class AdvertBrowser
{
public:
    virtual ~AdvertBrowser() = default;
    virtual void open(const QString &address) = 0;
    // The blank page shown when an advertisement ends.
    virtual void showBlank() = 0;
    // A page that is no advertisement (the guide, the now-on page): it keeps
    // its scroll bars.
    virtual void openPage(const QString &address) { open(address); }
    // A page's request for a new window goes to a hidden second browser;
    // the address it loads is handed to `handler`.
    virtual void setNewWindowHandler(std::function<void(const QString &address)> handler) { Q_UNUSED(handler) }
};
