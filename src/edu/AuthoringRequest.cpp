/*
 * Builds the server commands for registering, re-registering and clearing the statistics of an
 * authored entry, and reads the answers to the register commands. The mode-dependent stems go
 * through EduMode::code.
 */
#include "AuthoringRequest.h"

Command AuthoringRequest::registerNew(
    EduKind mode, const QString &user, const QString &password, const QString &name)
{
    return Command(EduMode::code(mode, u"nts")).credentials(user, password).arg(name);
}

Command AuthoringRequest::registerChange(EduKind mode, const QString &user, const QString &password,
    const QString &identifier, const QString &name)
{
    return Command(EduMode::code(mode, u"eds")).credentials(user, password).arg(identifier).arg(name);
}

Command AuthoringRequest::clearStats(
    const QString &user, const QString &password, const QString &identifier, const QString &name)
{
    return Command(QStringLiteral("clrs")).credentials(user, password).arg(identifier).arg(name);
}

Command AuthoringRequest::validation(const QString &user, const QString &password)
{
    return Command(QStringLiteral("chvl")).credentials(user, password);
}

AuthoringRequest::Registration AuthoringRequest::readRegistration(bool transferred, const QString &answer)
{
    // When the request failed, the answer text is not looked at.
    if (!transferred)
        return Registration::Failed;
    // Only an exact match counts, so "ok " or "OK" reads as a failure.
    if (answer == u"ok")
        return Registration::Ok;
    if (answer == u"exists")
        return Registration::NameTaken;
    return Registration::Failed;
}

QString AuthoringRequest::entryWord(EduKind mode)
{
    switch (mode) {
    case EduKind::Poll:
        return QStringLiteral("poll");
    case EduKind::Contest:
        return QStringLiteral("contest");
    case EduKind::Course:
        return QStringLiteral("course");
    case EduKind::Catalogue:
        return QStringLiteral("catalogue");
    case EduKind::Test:
        // Tests, and any value outside the listed cases, reach the "test" return after the switch.
        break;
    }
    return QStringLiteral("test");
}
