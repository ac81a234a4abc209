/*
 * Helpers for asking the server for a channel's stream: build() makes the "^"-separated request,
 * interpret() sorts the answer into a stream to play or a message, and qualityLabel() names a
 * bandwidth. nextIndex() and previousIndex() step through the list's captions for the channel
 * keys, passing over catalogue entries and, under parental control, an "XXX" caption.
 */
#include "ChannelRequest.h"

#include "ChannelList.h"

namespace ChannelRequest {

QString dayToken(const QDate &today)
{
    // Day of the year (1 to 366) plus kDayTokenOffset, as decimal text.
    return QString::number(today.dayOfYear() + kDayTokenOffset);
}

QString qualityLabel(const QString &bandwidth)
{
    // Any other bandwidth gives an empty label.
    if (bandwidth == u"128")
        return QStringLiteral("LD");
    if (bandwidth == u"512")
        return QStringLiteral("SD");
    if (bandwidth == u"1024")
        return QStringLiteral("HD");
    return {};
}

Command build(const QString &user, const QString &password, const QString &currentChannel,
              const QString &caption, const QString &bandwidth, const QString &region, const QString &token)
{
    QString name = caption;
    // The credits mark "*" is not part of the channel name sent.
    if (name.endsWith(u'*'))
        name.chop(1);
    return Command(QString(), u'^')
        .arg(user)
        .secret(password, u'|')
        .arg(currentChannel)
        .arg(name)
        .arg(bandwidth)
        .arg(region)
        .arg(token)
        .spacesToTilde();
}

Answer interpret(const QString &answer, const QString &bandwidthLabel)
{
    Answer a;
    // An answer starting with "m" is taken whole as the address, labelled with the caller's label.
    if (answer.startsWith(u'm')) {
        a.kind = Answer::Kind::Play;
        a.address = answer;
        a.label = bandwidthLabel;
        return a;
    }
    // "SDxyz" plays "xyz" labelled "SD": the first two letters are the label, the rest the
    // address.
    for (const char *label : {"HD", "SD", "LD"}) {
        if (answer.startsWith(QLatin1String(label))) {
            a.kind = Answer::Kind::Play;
            a.label = QString::fromLatin1(label);
            a.address = answer.mid(2);
            return a;
        }
    }
    // Any other answer is a message; its kind stays Answer's default unless one of the texts below
    // matches.
    a.shownText = answer;
    if (answer == u"access denied...") {
        a.kind = Answer::Kind::AccessDenied;
    } else if (answer == u"Your device's date and time are incorrect...") {
        a.kind = Answer::Kind::ClockWrong;
    } else if (answer == u"Please update the Kestrel TV client...") {
        a.kind = Answer::Kind::UpdateRequired;
    } else if (answer == u"subscription required...") {
        a.shownText = QStringLiteral("subscription required (click here)");
    } else if (answer == u"subscription expired...") {
        a.shownText = QStringLiteral("subscription expired (click here)");
    } else if (answer.contains(QStringLiteral("one day subscription?"))) {
        a.shownText = QStringLiteral("one day subscription? (click here)");
        // The price is the text before the first "_": "5_one day subscription?" gives "5".
        a.oneDayPrice = answer.section(u'_', 0, 0);
    } else if (answer == u"recording not available...") {
        a.shownText = QStringLiteral("re-run not available...");
    }
    return a;
}

int nextIndex(int selected, const QStringList &captions, bool parentalActive)
{
    const int count = int(captions.size());
    if (count == 0)
        return -1;
    // With five captions, selected 4 or -1 gives 1 and selected 2 gives 3; index 0, where the sort
    // puts an "@" entry, is chosen only in a one-entry list.
    int at = selected < 0 || selected == count - 1 ? 0 : selected;
    at = (at + 1) % count; // from the last entry the step lands on the second
    if (ChannelList::isCatalogueEntry(captions[at]))
        at = (at + 1) % count;
    // An "XXX" caption under parental control sends the step to index 1, or 0 when the list has
    // one entry.
    if (parentalActive && captions[at] == u"XXX")
        at = qMin(1, count - 1);
    return at;
}

int previousIndex(int selected, const QStringList &captions, bool parentalActive)
{
    const int count = int(captions.size());
    if (count == 0)
        return -1;
    const int last = count - 1;
    int at = selected < 0 ? 0 : selected;
    // Stepping back from index 0 or 1 wraps to the last entry: with five captions, selected 1
    // gives 4 and selected 3 gives 2.
    if (at == 0)
        return last;
    at -= 1;
    if (at == 0)
        return last;
    if (ChannelList::isCatalogueEntry(captions[at]))
        at = at > 0 ? at - 1 : last;
    if (parentalActive && captions[at] == u"XXX")
        at = at > 0 ? at - 1 : last;
    return at;
}

} // namespace ChannelRequest
