#pragma once

#include "ClipConversionJob.h"
#include "protocol/FtpTransfer.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

struct SessionState;
class CommandChannel;

// "Add a video clip" without widgets: checks the choice, converts the file
// into the data folder (a Windows Media file is copied as it is), stores it
// on the server by FTP, registers it ("advo") and removes the working file.
// Conversion and upload run off the window's thread; every end, good or bad,
// gives the window back (busyChanged(false)).
class ClipUpload : public QObject {
    Q_OBJECT
public:
    struct Parts {
        SessionState &session;
        CommandChannel &channel;
        QString dataFolder; // with a trailing "/"
        ClipConversionJob::Factory converter = {}; // empty: the "ktvclip.so" module
        // The FTP client for the server's clip folder; empty: libcurl's, from the network module.
        std::function<std::unique_ptr<FtpTransfer>(const FtpTransfer::Options &)> ftp = {};
    };

    // The messages of the checks before anything starts (English).
    static constexpr const char *kNoFile = "The file doesn't exist...";
    static constexpr const char *kNoSection = "Choose the section...";
    static constexpr const char *kNoName = "Choose a name for your clip...";
    static constexpr const char *kSeparators = "These characters are not permited in the name of the clip";
    static constexpr const char *kSeparatorList = ": \",\",\"^\",\"&\",\"%\",\"|\"";
    static constexpr const char *kFolderName
        = "The name of the clip cannot contain the characters / and \\...";
    static constexpr const char *kUploadFailed = "The file could not be uploaded...";
    static constexpr const char *kCommunicationError = "communication error...";
    // Shown as it is, like the service's own.
    static constexpr const char *kDone
        = "Your clip was uploaded succesfully. Before being available in the Video "
          "Mall it will need to be approved by an administrator.";

    explicit ClipUpload(Parts parts, QObject *parent = nullptr);
    ~ClipUpload() override;

    // The sections request, when the list is still empty; a failure leaves it empty.
    QStringList sections();

    struct Check {
        QString refusal; // English; empty when the upload may start
        bool translateRefusal = true;
        QString suffix; // shown untranslated after the refusal
        QString name; // the clip name with one trailing space removed
    };
    static Check check(const QString &file, const QString &section, const QString &name);
    // Whether a file is sent as it is (an .asf or .wmv file, any case).
    static bool isWindowsMedia(const QString &file);
    // The working file in the data folder: clip name + ".asf".
    QString workingFile(const QString &clip) const;

    // Where the clip goes: the server's FTP port 22 (moved with its other
    // ports), an anonymous login with the user name as password, and the file
    // user "_" clip ".asf" in "uploads".
    static FtpTransfer::Options ftpOptions(const QString &baseAddress, const QString &user);
    static QStringList remotePath(const QString &user, const QString &clip);

    // Starts; false (and a refusal through failed()) when a check fails.
    bool start(const QString &file, const QString &section, const QString &name);
    bool busy() const { return m_busy; }
    // Ends a conversion or upload; busyChanged(false) follows once it has stopped.
    void cancel();

Q_SIGNALS:
    void busyChanged(bool busy);
    void statusChanged(const QString &englishText);
    void progress(int percent);
    // English text (translated by the window unless `translate` is false) and its untranslated tail.
    void failed(const QString &text, bool translate, const QString &suffix);
    void uploaded(const QString &message);

private:
    void conversionFinished(const ClipConverter::Result &result);
    void uploadFinished(const FtpTransfer::Result &result);
    void finish();

    Parts m;
    std::unique_ptr<ClipConversionJob> m_job;
    QStringList m_sections;
    std::mutex m_ftpLock; // cancel() reaches the transfer while the upload thread runs it
    std::unique_ptr<FtpTransfer> m_ftp;
    std::thread m_upload;
    bool m_busy = false;
    bool m_cancelled = false;
    QString m_clip;
    QString m_section;
    QString m_working;
};

using TForm35Logic = ClipUpload;
