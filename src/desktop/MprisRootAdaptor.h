/*
 * Puts the root MPRIS interface on the MprisStatus object and answers it with fixed values: the
 * identity, the desktop entry, no quit, raise allowed, no track list, and no URI schemes or MIME
 * types. Only Raise reaches the client.
 */
#pragma once

#include <QDBusAbstractAdaptor>
#include <QStringList>

class MprisStatus;

// org.mpris.MediaPlayer2: who the player is.
class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(bool CanQuit READ no)
    Q_PROPERTY(bool CanRaise READ yes)
    Q_PROPERTY(bool HasTrackList READ no)
    Q_PROPERTY(QStringList SupportedUriSchemes READ none)
    Q_PROPERTY(QStringList SupportedMimeTypes READ none)
public:
    explicit MprisRootAdaptor(MprisStatus *status);

    QString identity() const { return QStringLiteral("Kestrel TV"); }
    QString desktopEntry() const { return QStringLiteral("kestreltv"); }
    bool no() const { return false; }
    bool yes() const { return true; }
    QStringList none() const { return {}; }

public Q_SLOTS:
    void Raise();
    // Quit does nothing, and CanQuit reports false so that callers know not to use it.
    void Quit() { }

private:
    MprisStatus *m_status;
};
