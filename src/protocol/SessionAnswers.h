#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// Answers of the commands that follow a sign-in.

// "ispq": caller address "_" two digits N, then N entries; each entry is two
// characters that are skipped, then name "|" prefixes "|" hint "|".
struct ProviderAnswer
{
    struct Provider
    {
        QString name;
        QString prefixes;
        QString hint;
    };
    static constexpr int kMaxProviders = 40; // the provider table's size

    QString callerAddress;
    int announced = 0; // N as the server gave it
    QVector<Provider> providers; // at most kMaxProviders

    static ProviderAnswer parse(QStringView answer);
};

// "crds": the balance, or the balance "," channel access list.
struct CreditsAnswer
{
    QString balance;
    bool hasChannelList = false;
    QString channelList; // the text after the first ","

    static CreditsAnswer parse(const QString &answer);
};

// "gspd": low "|" standard "|" high, each a list of channel names separated by ",".
struct DefinitionLists
{
    QStringList low;
    QStringList standard;
    QStringList high;

    static DefinitionLists parse(QStringView answer);
};
