#pragma once

#include <QString>

// Whether the server of a plain HTTP stream address answers with the MMS
// framing (a "$H" header chunk, "$D" data chunks) rather than a plain stream:
// libmpv reading such an answer as plain HTTP waits for good, so the address
// has to be played as "mmsh".
namespace MmsFramingProbe {

// True when the answer's Content-Type is "application/x-mms-framed" or its
// body starts with "$H". Reads only the answer's beginning; blocks up to
// `timeoutMs`, so it runs off the GUI thread.
bool answersWithMmsFraming(const QString &httpAddress, int timeoutMs);

} // namespace MmsFramingProbe
