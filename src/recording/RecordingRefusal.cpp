/*
 * Reads channel and re-run answers by prefix and exact text: quality prefixes are stripped, an
 * address is told by its first letter, and anything else maps to a Refusal.
 */
#include "RecordingRefusal.h"

namespace RecordingRefusal {

QString stripQuality(const QString &answer, QString *label)
{
    QString text = answer;
    // SD is tried before LD, so "SDLDx" loses both and label ends as "LD".
    for (const char *prefix : { "SD", "LD" }) {
        if (text.startsWith(QLatin1String(prefix))) {
            text.remove(0, 2);
            if (label)
                *label = QString::fromLatin1(prefix);
        }
    }
    return text;
}

QString stripLiveQuality(const QString &answer)
{
    // "HD" is removed before the other two, so "HDSDh..." also reduces to "h...".
    return stripQuality(answer.startsWith(QLatin1String("HD")) ? answer.mid(2) : answer);
}

bool isAddress(const QString &stripped)
{
    return stripped.startsWith(u'h') || stripped.startsWith(u'm');
}

Refusal map(const QString &answer, bool rerun)
{
    Refusal r;
    if (answer == u"a")
        r.shownText = QStringLiteral("protocol problem...");
    else if (answer == u"recording not available..." || (rerun && answer == u"ecording not available..."))
        r.shownText = QStringLiteral("re-run not available...");
    else if (answer == u"access denied...")
        r.accessDenied = true;
    else
        r.shownText = answer; // the known refusals are shown as they came
    return r;
}

} // namespace RecordingRefusal
