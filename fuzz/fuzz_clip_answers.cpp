#include "vod/ClipRequest.h"

#include <QString>
#include <QStringList>

// Any text a server may send to "advs" or "advc".
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    ClipRequest::readSections(text);
    for (const QString &line : ClipRequest::readPending(text)) {
        if (line.isEmpty() || line.contains(u'\n'))
            __builtin_trap();
        // The three fields put together give the line back.
        const ClipRequest::PendingClip clip = ClipRequest::splitPending(line);
        const int carets = int(line.count(u'^'));
        const QString joined = carets >= 2 ? clip.uploader + u'^' + clip.clip + u'^' + clip.section
            : carets == 1                  ? clip.uploader + u'^' + clip.clip
                                           : clip.uploader;
        if (joined != line || clip.uploader.contains(u'^') || clip.clip.contains(u'^'))
            __builtin_trap();
    }
    return 0;
}
