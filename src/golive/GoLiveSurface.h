#pragma once

#include <QString>
#include <QStringList>

// What the broadcasting logic needs of the "Go Live BETA" window. The
// application implements it on the window; tests with a fake.
class GoLiveSurface
{
public:
    virtual ~GoLiveSurface() = default;

    // The "Select hardware" boxes: their lines and the selected position (-1: none).
    virtual void setDevices(const QStringList &video, const QStringList &audio) = 0;
    virtual int videoSelection() const = 0;
    virtual int audioSelection() const = 0;
    virtual int resolution() const = 0;
    virtual bool saveCopy() const = 0;
    virtual bool privateBroadcast() const = 0;
    virtual bool deinterlace() const = 0;

    // The status bar, an English text translated.
    virtual void setStatus(const QString &englishText) = 0;
    // The views label: the translated "Views/All", ": " and the server's text.
    virtual void setViews(const QString &answer) = 0;
    // The information box with an English text translated (a server's text as it came when unknown).
    virtual void showInfo(const QString &englishText) = 0;
    // The buttons follow the broadcast.
    virtual void setOnline(bool online) = 0;
    // The desktop's browser or program for an address or a file.
    virtual void openUrl(const QString &address) = 0;
};
