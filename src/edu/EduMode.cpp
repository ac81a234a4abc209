/*
 * Maps each EduKind to the service's name, the English caption, a command code and two feature
 * flags. Each switch covers every kind; a value outside the enum gives an empty text.
 */
#include "EduMode.h"

QString EduMode::name(EduKind kind)
{
    switch (kind) {
    case EduKind::Test:
        return QStringLiteral("test");
    case EduKind::Poll:
        return QStringLiteral("sondaj");
    case EduKind::Contest:
        return QStringLiteral("concurs");
    case EduKind::Course:
        return QStringLiteral("curs");
    case EduKind::Catalogue:
        return QStringLiteral("magazin");
    }
    return {};
}

QString EduMode::caption(EduKind kind)
{
    switch (kind) {
    case EduKind::Test:
        return QStringLiteral("Tests");
    case EduKind::Poll:
        return QStringLiteral("Polls");
    case EduKind::Contest:
        return QStringLiteral("Contests");
    case EduKind::Course:
        return QStringLiteral("Courses");
    case EduKind::Catalogue:
        return QStringLiteral("Catalogs");
    }
    return {};
}

QString EduMode::code(EduKind kind, QStringView family)
{
    // Tests end in "e" for "tdn" and in "t" otherwise. Other kinds end in the digit '1' plus their
    // enum index: Contest (index 2) with u"dts" gives "dts3", and Catalogue (index 4) gives a
    // final "5".
    if (kind == EduKind::Test)
        return family.toString() + (family == u"tdn" ? u'e' : u't');
    return family.toString() + QChar(u'1' + int(kind));
}

bool EduMode::hasFilters(EduKind kind)
{
    return kind == EduKind::Test || kind == EduKind::Contest || kind == EduKind::Course;
}

bool EduMode::hasPages(EduKind kind)
{
    return kind == EduKind::Course || kind == EduKind::Catalogue;
}
