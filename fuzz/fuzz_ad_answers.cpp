#include "vod/AdRequest.h"

#include <QString>
#include <QStringList>

// Any text a server may send to "mals", "myai", "adcs" or "crds".
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QString &line : AdRequest::lines(text)) {
        if (line.contains(u'\n'))
            __builtin_trap();
    }
    if (const auto details = AdRequest::readDetails(text)) {
        // Nothing of the answer is lost or invented: the four fields are the answer.
        QString whole = text;
        while (whole.endsWith(u'\n') || whole.endsWith(u'\r'))
            whole.chop(1);
        const QString joined
            = QStringList { details->validUntil, details->message, details->link, details->views }.join(u'^');
        if (joined != whole)
            __builtin_trap();
    }
    if (const auto price = AdRequest::readPrice(text); price && *price < 0)
        __builtin_trap();
    AdRequest::readBalance(text);
    AdRequest::viewAddress(QStringLiteral("http://127.0.0.1:8080"), text);
    return 0;
}
