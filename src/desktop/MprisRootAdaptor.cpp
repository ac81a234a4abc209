/*
 * Answers Raise from the bus by calling the status object's raise callback, when one is set.
 */
#include "MprisRootAdaptor.h"

#include "MprisStatus.h"

MprisRootAdaptor::MprisRootAdaptor(MprisStatus *status) : QDBusAbstractAdaptor(status), m_status(status)
{
}

void MprisRootAdaptor::Raise()
{
    if (m_status->raise)
        m_status->raise();
}
