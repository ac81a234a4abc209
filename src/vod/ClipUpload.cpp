/*
 * Runs one clip from a chosen file to the server: start() checks the choice and hands the file to
 * the conversion job, conversionFinished() opens an FTP transfer and runs it on its own thread,
 * and the queued uploadFinished() registers the clip with "advo" and removes the working file.
 * m_busy spans the run, and every path through conversionFinished() and uploadFinished() ends in
 * finish(), so busyChanged(false) follows the busyChanged(true) of start(). cancel() may come at
 * any stage; m_cancelled silences the failure message of the stopped step, and m_ftpLock guards
 * the transfer pointer that cancel() reaches.
 */
#include "ClipUpload.h"

#include "ClipRequest.h"
#include "app/DiagnosticLog.h"
#include "protocol/CommandChannel.h"
#include "protocol/FtpAddress.h"
#include "protocol/LazyFtpTransfer.h"
#include "protocol/ServerAddress.h"
#include "protocol/SessionState.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

// The job's progress is forwarded unchanged; its finished signal drives the next stage.
ClipUpload::ClipUpload(Parts parts, QObject *parent)
    : QObject(parent), m(std::move(parts)), m_job(std::make_unique<ClipConversionJob>(m.converter))
{
    connect(m_job.get(), &ClipConversionJob::progress, this, &ClipUpload::progress);
    connect(m_job.get(), &ClipConversionJob::finished, this, &ClipUpload::conversionFinished);
}

// The upload thread calls m_ftp and posts back to this object, so the run is stopped and both the
// job and the thread are waited for first; a std::thread still joinable at its destruction
// terminates the program.
ClipUpload::~ClipUpload()
{
    cancel();
    m_job->wait();
    if (m_upload.joinable())
        m_upload.join();
}

FtpTransfer::Options ClipUpload::ftpOptions(const QString &baseAddress, const QString &user)
{
    FtpTransfer::Options o;
    // The host and port are read from the base address put on port 22 by ServerAddress::onPort.
    const ServerAddress::HostPort ftp = ServerAddress::hostPort(ServerAddress::onPort(baseAddress, 22));
    o.host = ftp.host;
    o.port = ftp.port;
    o.user = QStringLiteral("anonymous");
    o.password = user;
    return o;
}

QStringList ClipUpload::remotePath(const QString &user, const QString &clip)
{
    return {QStringLiteral("uploads"), ClipRequest::remoteName(user, clip)};
}

QStringList ClipUpload::sections()
{
    // Only an empty cache asks the server, so a failed request is tried again on the next call and
    // a received list is kept for the object's life.
    if (m_sections.isEmpty()) {
        const CommandResult r = m.channel.send(m.session.serverBaseAddress, ClipRequest::sections());
        if (r.ok)
            m_sections = ClipRequest::readSections(r.answer);
    }
    return m_sections;
}

bool ClipUpload::isWindowsMedia(const QString &file)
{
    // suffix() is the text after the last dot: "clip.final.WMV" gives "wmv" and is copied, while a
    // file without a dot gives an empty suffix and is converted.
    const QString extension = QFileInfo(file).suffix().toLower();
    return extension == u"asf" || extension == u"wmv";
}

QString ClipUpload::workingFile(const QString &clip) const
{
    return m.dataFolder + clip + QStringLiteral(".asf");
}

ClipUpload::Check ClipUpload::check(const QString &file, const QString &section, const QString &name)
{
    Check c;
    // Only one trailing space is removed: "clip  " becomes "clip " and goes on to the checks with
    // its last space.
    c.name = name.endsWith(u' ') ? name.chopped(1) : name;
    const QFileInfo info(file);
    // The checks run in this order and the first that fails is the only refusal; an empty refusal
    // means every check passed.
    if (file.isEmpty() || !info.isFile())
        c.refusal = QString::fromLatin1(kNoFile);
    else if (section.isEmpty())
        c.refusal = QString::fromLatin1(kNoSection);
    else if (c.name.isEmpty())
        c.refusal = QString::fromLatin1(kNoName);
    else if (ClipRequest::hasSeparator(c.name)) {
        // Only this refusal carries a suffix, the list of refused characters shown after the
        // translated text.
        c.refusal = QString::fromLatin1(kSeparators);
        c.suffix = QString::fromLatin1(kSeparatorList);
    } else if (ClipRequest::leavesFolder(c.name))
        c.refusal = QString::fromLatin1(kFolderName);
    return c;
}

bool ClipUpload::start(const QString &file, const QString &section, const QString &name)
{
    // A second start during a run returns false without emitting failed().
    if (m_busy)
        return false;
    const Check c = check(file, section, name);
    if (!c.refusal.isEmpty()) {
        Q_EMIT failed(c.refusal, c.translateRefusal, c.suffix);
        return false;
    }
    m_clip = c.name;
    m_section = section;
    m_working = workingFile(m_clip);
    m_cancelled = false;
    m_busy = true;
    Q_EMIT busyChanged(true);
    Q_EMIT statusChanged(QStringLiteral("conversion starting..."));
    // An .asf or .wmv file is copied into the working file, so the "being converted" status is
    // shown only for a real conversion.
    const bool copy = isWindowsMedia(file);
    m_job->start(file, m_working, copy);
    if (!copy)
        Q_EMIT statusChanged(QStringLiteral("the file is being converted (please wait)..."));
    return true;
}

void ClipUpload::cancel()
{
    m_cancelled = true;
    m_job->cancel();
    // m_ftp exists only between its creation in conversionFinished() and its reset in
    // uploadFinished(); the lock keeps cancel() from reaching it while it is replaced.
    const std::lock_guard<std::mutex> lock(m_ftpLock);
    if (m_ftp)
        m_ftp->cancel();
}

void ClipUpload::conversionFinished(const ClipConverter::Result &result)
{
    m_job->wait();
    if (!result.ok) {
        if (!result.detail.isEmpty())
            DiagnosticLog::write(QStringLiteral("clip"), QStringLiteral("conversion: ") + result.detail);
        // A failure caused by a cancel, noticed by the converter or by this object, ends the run
        // without a message.
        if (!result.cancelled && !m_cancelled)
            Q_EMIT failed(result.error, true, {});
        finish();
        return;
    }
    // A cancel that came after a successful conversion drops the converted file instead of
    // uploading it.
    if (m_cancelled) {
        QFile::remove(m_working);
        finish();
        return;
    }
    Q_EMIT statusChanged(QStringLiteral("the file is being uploaded on the Kestrel servers..."));
    const QStringList remote = remotePath(m.session.user, m_clip);
    if (!FtpAddress::isSafeName(remote.last())) {
        // A user name that would lead the file out of "uploads".
        FtpTransfer::Result refused;
        refused.error = QStringLiteral("unsafe remote name");
        // Routed through uploadFinished() so this refusal takes the path of a failed transfer:
        // working file removed, log line, kUploadFailed and finish().
        uploadFinished(refused);
        return;
    }
    const FtpTransfer::Options options = ftpOptions(m.session.serverBaseAddress, m.session.user);
    {
        const std::lock_guard<std::mutex> lock(m_ftpLock);
        // A factory given in Parts replaces the default LazyFtpTransfer.
        m_ftp = m.ftp ? m.ftp(options) : std::make_unique<LazyFtpTransfer>(options);
    }
    const QString local = m_working;
    // The thread gets copies of both paths and posts its result with a queued call, so
    // uploadFinished() runs on this object's thread, not on the upload thread.
    m_upload = std::thread([this, local, remote] {
        const FtpTransfer::Result result = m_ftp->upload(local, remote);
        QMetaObject::invokeMethod(this, [this, result] { uploadFinished(result); }, Qt::QueuedConnection);
    });
}

void ClipUpload::uploadFinished(const FtpTransfer::Result &result)
{
    // The thread has already posted its result, so this join only waits for it to return.
    if (m_upload.joinable())
        m_upload.join();
    {
        const std::lock_guard<std::mutex> lock(m_ftpLock);
        // The transfer is dropped under the lock so a later cancel() finds no pointer.
        m_ftp.reset();
    }
    if (!result.ok) {
        // The working file served this upload only; a new try converts again.
        QFile::remove(m_working);
        DiagnosticLog::write(QStringLiteral("clip"), QStringLiteral("upload: ") + result.error);
        if (!m_cancelled)
            Q_EMIT failed(QString::fromLatin1(kUploadFailed), true, {});
        finish();
        return;
    }
    Q_EMIT statusChanged(QStringLiteral("your file was uploaded successfully..."));
    // A blocking request on this thread; when it fails the working file stays in the data folder.
    const CommandResult r = m.channel.send(m.session.serverBaseAddress,
        ClipRequest::registerClip(m.session.user, m.session.password, m_clip, m_section));
    if (!ClipRequest::isOk(r.ok, r.answer)) {
        Q_EMIT failed(QString::fromLatin1(kCommunicationError), true, {});
        finish();
        return;
    }
    QFile::remove(m_working);
    // finish() comes before uploaded() so the window is idle by the time it shows the message and
    // accepts.
    finish();
    Q_EMIT uploaded(QString::fromLatin1(kDone));
}

void ClipUpload::finish()
{
    m_busy = false;
    Q_EMIT busyChanged(false);
}
