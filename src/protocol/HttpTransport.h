#pragma once

#include <QByteArray>
#include <QString>

struct HttpResult
{
    bool ok = false;
    int status = 0;       // HTTP status, 0 when none arrived
    QByteArray body;      // the answer when ok
    QString error;        // why it failed, for logs
};

// One HTTP GET at a time; the engine behind it is libcurl in the client and
// a fake in tests.
class HttpTransport
{
public:
    virtual ~HttpTransport() = default;
    virtual HttpResult get(const QByteArray &url) = 0;
};
