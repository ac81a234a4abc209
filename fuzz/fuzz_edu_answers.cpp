#include "edu/EduRequest.h"

#include <QByteArray>
#include <QString>

// Any text the central server may answer to the education commands.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString answer = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    EduRequest::parseStanding(answer);
    EduRequest::parseCost(answer);
    if (const auto lines = EduRequest::parseList(answer)) {
        for (const QString &line : *lines) {
            if (line.trimmed().isEmpty())
                __builtin_trap(); // blank lines are no entries
            if (const auto entry = EduRequest::parseEntry(line)) {
                if (entry->identifier.contains(u':'))
                    __builtin_trap(); // the identifier ends at the first ":"
                if (const auto url = EduRequest::catalogueAddress(entry->title)) {
                    const QString scheme = url->scheme().toLower();
                    if (scheme != u"http" && scheme != u"https")
                        __builtin_trap();
                }
            }
        }
    }
    return 0;
}
