/*
 * Runs one conversion or plain copy at a time on a std::thread and reports back through calls
 * queued onto the job's own thread. start() joins any earlier thread. On the first real conversion
 * it makes the converter from the factory and keeps it for later jobs. m_running is set in start
 * and cleared only in the queued end, so running() matches what receivers have seen. m_cancel is
 * shared with the worker, which reads it while working.
 */
#include "ClipConversionJob.h"

#include "app/ModuleLoader.h"

#include <QFile>
#include <QMetaObject>

#include <cstdio>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
// Added to the process's niceness for the worker thread: at 0 the worker runs at 5.
constexpr int kNiceness = 5;
}

// An empty factory is replaced by the module factory.
ClipConversionJob::ClipConversionJob(Factory factory, QObject *parent)
    : QObject(parent), m_factory(factory ? std::move(factory) : moduleFactory())
{
    // Result must be registered to travel through queued signal connections.
    qRegisterMetaType<ClipConverter::Result>();
}

// Cancels first, so that wait() does not block for a whole conversion.
ClipConversionJob::~ClipConversionJob()
{
    cancel();
    wait();
}

ClipConversionJob::Factory ClipConversionJob::moduleFactory()
{
    return [](QString *error) {
        return createFromModule<ClipConverter>(
            moduleFolder() + QStringLiteral("ktvclip.so"), "ktvCreateClipConverter", error);
    };
}

bool ClipConversionJob::start(
    const QString &source, const QString &target, bool copyOnly, const ClipConverter::Profile &profile)
{
    // Still true after the thread itself has ended, until the queued end has run.
    if (m_running)
        return false;
    // Joins the earlier thread before the member is reassigned, because assigning over a joinable
    // std::thread terminates the program.
    wait();
    m_cancel = false;
    // A copy needs no engine, so a copy-only job never loads it.
    if (!copyOnly && !m_converter) {
        QString error;
        m_converter = m_factory(&error);
        if (!m_converter) {
            ClipConverter::Result result;
            result.error = QString::fromLatin1(ClipConverterText::kNoEngine);
            result.detail = error;
            // Reported like any other end, after the caller has returned.
            QMetaObject::invokeMethod(
                this, [this, result] { Q_EMIT finished(result); }, Qt::QueuedConnection);
            // Returns true although nothing runs; m_running stays false, and the failure arrives
            // through finished().
            return true;
        }
    }
    m_running = true;
    ClipConverter *converter = m_converter.get();
    m_thread = std::thread([this, converter, source, target, copyOnly, profile] {
        // The conversion takes what the window leaves: this thread and the
        // decoder threads it starts run a little below the window's thread.
        setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), getpriority(PRIO_PROCESS, 0) + kNiceness);
        const auto progressed = [this](int percent) {
            QMetaObject::invokeMethod(
                this, [this, percent] { Q_EMIT progress(percent); }, Qt::QueuedConnection);
        };
        const ClipConverter::Result result = copyOnly
            ? copyClipFile(source, target, m_cancel)
            : converter->convert(source, target, profile, progressed, m_cancel);
        // The job outlives its thread (the destructor joins it), so `this` is safe here.
        QMetaObject::invokeMethod(
            this,
            [this, result] {
                // Cleared on the job's thread just before the signal, so a receiver may start the
                // next job from its slot.
                m_running = false;
                Q_EMIT finished(result);
            },
            Qt::QueuedConnection);
    });
    return true;
}

void ClipConversionJob::cancel()
{
    m_cancel = true;
}

void ClipConversionJob::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

// Copies 1 MiB blocks into target.part, stopping on a failed read or write or when cancel is set.
// It then flushes, syncs, closes and renames the file over the target. An unopenable source
// reports kFailed. Any later failure removes the .part file and reports cancelled when cancel is
// set, and otherwise kCannotWrite with the output file's error text.
ClipConverter::Result copyClipFile(
    const QString &source, const QString &target, const std::atomic_bool &cancel)
{
    ClipConverter::Result result;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        result.error = QString::fromLatin1(ClipConverterText::kFailed);
        result.detail = in.errorString();
        return result;
    }
    const QString temporary = target + QStringLiteral(".part");
    QFile out(temporary);
    bool written = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QByteArray block;
    while (written && !in.atEnd() && !cancel.load()) {
        block = in.read(1 << 20);
        // An empty block before atEnd means a read failed, and it ends the copy as a write
        // failure.
        written = !block.isEmpty() && out.write(block) == block.size();
    }
    written = written && !cancel.load() && out.flush();
    if (written) {
        // On disk before the rename.
        written = ::fsync(out.handle()) == 0;
    }
    out.close();
    if (written
        && std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData())
            == 0) {
        result.ok = true;
        return result;
    }
    QFile::remove(temporary);
    result.cancelled = cancel.load();
    if (!result.cancelled) {
        result.error = QString::fromLatin1(ClipConverterText::kCannotWrite);
        result.detail = out.errorString();
    }
    return result;
}
