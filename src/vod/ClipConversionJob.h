#pragma once

#include "ClipConverter.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// Runs one clip conversion (or the plain copy of a file that is already
// Windows Media) on a thread of its own, so the window keeps painting and
// its Cancel button answers. Progress and the end arrive on the thread that
// made the job.
class ClipConversionJob : public QObject {
    Q_OBJECT
public:
    // Makes the engine; the default loads "ktvclip.so" on first use.
    using Factory = std::function<std::unique_ptr<ClipConverter>(QString *error)>;
    explicit ClipConversionJob(Factory factory = {}, QObject *parent = nullptr);
    ~ClipConversionJob() override;

    // Converts `source` into `target` (or copies it when `copyOnly`). False
    // when a job is still running.
    bool start(const QString &source, const QString &target, bool copyOnly,
        const ClipConverter::Profile &profile = {});
    bool running() const { return m_running; }
    // Ends the running job; finished() follows with cancelled set and no target file.
    void cancel();
    // Waits for the thread (the window closes, the program ends).
    void wait();

    static Factory moduleFactory();

Q_SIGNALS:
    void progress(int percent);
    void finished(const ClipConverter::Result &result);

private:
    Factory m_factory;
    std::unique_ptr<ClipConverter> m_converter;
    std::atomic_bool m_cancel { false };
    std::thread m_thread;
    bool m_running = false;
};

// Copies a file whole: a temporary file beside the target, renamed over it.
ClipConverter::Result copyClipFile(
    const QString &source, const QString &target, const std::atomic_bool &cancel);
