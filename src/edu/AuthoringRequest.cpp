#include "AuthoringRequest.h"

QString AuthoringRequest::modeNumber(const QString &mode)
{
    if (mode == u"sondaj")
        return QStringLiteral("2");
    if (mode == u"concurs")
        return QStringLiteral("3");
    if (mode == u"curs")
        return QStringLiteral("4");
    if (mode == u"magazin")
        return QStringLiteral("5");
    return {};
}

namespace {
// "ntst" or "nts" + number; "edst" or "eds" + number.
QString code(const QString &stem, const QString &mode)
{
    const QString number = AuthoringRequest::modeNumber(mode);
    return number.isEmpty() ? stem + QStringLiteral("st") : stem + u's' + number;
}
} // namespace

Command AuthoringRequest::registerNew(
    const QString &mode, const QString &user, const QString &password, const QString &name)
{
    return Command(code(QStringLiteral("nt"), mode)).credentials(user, password).arg(name);
}

Command AuthoringRequest::registerChange(const QString &mode, const QString &user, const QString &password,
    const QString &identifier, const QString &name)
{
    return Command(code(QStringLiteral("ed"), mode)).credentials(user, password).arg(identifier).arg(name);
}

Command AuthoringRequest::mayModify(
    const QString &user, const QString &password, const QString &identifier, const QString &title)
{
    return Command(QStringLiteral("mdst")).credentials(user, password).arg(identifier).arg(title);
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
    if (!transferred)
        return Registration::Failed;
    if (answer == u"ok")
        return Registration::Ok;
    if (answer == u"exists")
        return Registration::NameTaken;
    return Registration::Failed;
}

QString AuthoringRequest::entryWord(const QString &mode)
{
    if (mode == u"sondaj")
        return QStringLiteral("poll");
    if (mode == u"concurs")
        return QStringLiteral("contest");
    if (mode == u"curs")
        return QStringLiteral("course");
    if (mode == u"magazin")
        return QStringLiteral("catalogue");
    return QStringLiteral("test");
}
