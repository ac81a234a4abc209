#include "CommandChannel.h"

#include "HttpTransport.h"
#include "app/DiagnosticLog.h"
#include "app/IniDocument.h"

namespace {
constexpr qsizetype kLoggedAnswerChars = 300;
}

CommandChannel::CommandChannel(HttpTransport &transport) : m_transport(transport) {}

CommandResult CommandChannel::send(const QString &baseAddress, const Command &command)
{
    DiagnosticLog::write(QStringLiteral("command"), baseAddress + u'/' + command.maskedText());
    const HttpResult http = m_transport.get(command.url(baseAddress));

    CommandResult result;
    result.ok = http.ok;
    if (http.ok) {
        result.answer = decodeText(http.body);
        QString shown = result.answer.left(kLoggedAnswerChars);
        if (result.answer.size() > kLoggedAnswerChars)
            shown += QStringLiteral("... (%1 characters)").arg(result.answer.size());
        DiagnosticLog::write(QStringLiteral("answer"), shown);
    } else {
        result.error = http.error;
        DiagnosticLog::write(QStringLiteral("failed"), http.error);
    }
    return result;
}
