#pragma once

#include "Command.h"

#include <QString>

class HttpTransport;

struct CommandResult
{
    bool ok = false;
    QString answer; // the body as text; may be empty
    QString error;  // why the request failed (for logs; callers show their own text)
};

// Sends commands to the central server: an HTTP GET of base address + "/" +
// command text, answered by a short text. Any failure (no connection, refused,
// an HTTP error status, a broken or timed-out transfer) comes back as !ok;
// nothing is retried here. Blocks until answered or failed.
class CommandChannel
{
public:
    explicit CommandChannel(HttpTransport &transport);

    CommandResult send(const QString &baseAddress, const Command &command);

private:
    HttpTransport &m_transport;
};
