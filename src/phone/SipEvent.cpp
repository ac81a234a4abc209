/*
 * Maps each SipEvent to the fixed, untranslated status text that the Phone page shows.
 */
#include "SipEvent.h"

// The switch names every enumerator and has no default, so a compiler warning marks a new event
// that has no text. The empty string after it is reached only for a value outside the enumerators.
QString sipStatusText(SipEvent event)
{
    switch (event) {
    case SipEvent::TryingToRegister:
        return QStringLiteral("trying to register");
    case SipEvent::SuccessToRegister:
        return QStringLiteral("success to register");
    case SipEvent::FailToRegister:
        return QStringLiteral("failed to register");
    case SipEvent::TryingToReRegister:
        return QStringLiteral("trying to reregister");
    case SipEvent::SuccessToReRegister:
        return QStringLiteral("success to reregister");
    case SipEvent::FailToReRegister:
        return QStringLiteral("failed to reregister");
    case SipEvent::TryingToUnRegister:
        return QStringLiteral("trying to unregister");
    case SipEvent::SuccessToUnRegister:
        return QStringLiteral("success to unregister");
    case SipEvent::FailToUnRegister:
        return QStringLiteral("failed to unregister");
    // The registration events above come in threes (trying, success, failure) for register,
    // re-register and unregister; the call events start here.
    case SipEvent::Connecting:
        return QStringLiteral("connecting");
    case SipEvent::ProvisionalResponse:
        return QStringLiteral("provisional response");
    case SipEvent::SuccessToConnect:
        return QStringLiteral("success to connect");
    case SipEvent::FailToConnect:
        return QStringLiteral("failed to connect");
    case SipEvent::RedirectionResponse:
        return QStringLiteral("redirection response");
    case SipEvent::RequestFailureResponse:
        return QStringLiteral("request failure response");
    case SipEvent::GeneralFailureResponse:
        return QStringLiteral("general failure response");
    case SipEvent::ServerFailureResponse:
        return QStringLiteral("server failure response");
    case SipEvent::DisconnectCall:
        return QStringLiteral("disconnecting");
    case SipEvent::DtmfDigit:
        return QStringLiteral("dtfmdigit");
    }
    return {};
}
