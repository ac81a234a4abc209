#include "phone/PhoneRequest.h"

#include <QString>
#include <QStringList>

// Any text a server may send to "rqph", "vopr" or "pmin", and any device name.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const PhoneRequest::Price price = PhoneRequest::readPrice(text);
    // The two boxes together always show the whole answer.
    if (PhoneRequest::isPrice(text) ? price.destination + u'_' + price.rate != text
                                    : (!price.destination.isEmpty() || price.rate != text))
        __builtin_trap();
    PhoneRequest::readDialAnswer(text);
    PhoneRequest::readChargeAnswer(text);
    const QStringList names = text.split(u'\n');
    const int index = PhoneRequest::deviceIndex(names, names.constFirst());
    if (index < 0 || index >= names.size())
        __builtin_trap();
    return 0;
}
