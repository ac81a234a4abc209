#pragma once

#include <QString>

// What the phone reports to the Phone page: the registrations and the course
// of a call. Each has the fixed status text the page shows untranslated.
enum class SipEvent {
    TryingToRegister,
    SuccessToRegister,
    FailToRegister,
    TryingToReRegister,
    SuccessToReRegister,
    FailToReRegister,
    TryingToUnRegister,
    SuccessToUnRegister,
    FailToUnRegister,
    Connecting,
    ProvisionalResponse,
    SuccessToConnect,
    FailToConnect,
    RedirectionResponse,
    RequestFailureResponse,
    GeneralFailureResponse,
    ServerFailureResponse,
    DisconnectCall,
    DtmfDigit,
};

// The call status text of an event, exactly as the Phone page shows it.
QString sipStatusText(SipEvent event);
