/*
 * Turns Re-Run page choices into a server request and reads its answer: hour texts and day labels
 * for the page, a channel's qualities and their bandwidths, the command code from the part choice,
 * the assembled command and the parsed answer, whose stripped rest is tested as an address.
 */
#include "RerunRequest.h"

#include "RecordingRefusal.h"
#include "tv/ChannelList.h"
#include "tv/Playback.h"

namespace RerunRequest {

QStringList rerunHourTexts(bool twentyFourHour)
{
    QStringList texts;
    for (int hour = 0; hour < 24; ++hour) {
        if (twentyFourHour) {
            texts.append(QStringLiteral("%1:00 - %2:00").arg(hour).arg(hour + 1));
            continue;
        }
        auto twelve = [](int h) {
            // Hours 0 and 12 show as 12; hour + 1 reaching 24 wraps through h % 24 to AM, so the
            // last slot reads "11:00 PM - 12:00 AM".
            const int shown = h % 12 == 0 ? 12 : h % 12;
            return QStringLiteral("%1:00 %2")
                .arg(shown)
                .arg(h % 24 < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
        };
        texts.append(twelve(hour) + QStringLiteral(" - ") + twelve(hour + 1));
    }
    return texts;
}

QString dayLabel(int todayWeekday, int currentHour, int selectedWeekday, int slot)
{
    // The box index is 0-based while todayWeekday counts 1 to 7, so index 0 compares as day 1.
    const int selected = selectedWeekday + 1;
    if (selected == todayWeekday)
        return currentHour < slot ? QStringLiteral("7 days ago") : QStringLiteral("Today");
    // Day 1 wraps to 7 as yesterday.
    const int yesterday = todayWeekday == 1 ? 7 : todayWeekday - 1;
    if (selected == yesterday)
        return QStringLiteral("Yesterday");
    return {};
}

QStringList qualities(const QString &caption, const DefinitionLists &lists)
{
    QString name = ChannelList::bareName(caption);
    // A trailing "*" on the bare name is dropped before the lookup in the three lists.
    if (name.endsWith(u'*'))
        name.chop(1);
    QStringList out;
    if (lists.high.contains(name))
        out.append(QStringLiteral("high definition"));
    if (lists.standard.contains(name))
        out.append(QStringLiteral("standard definition"));
    if (lists.low.contains(name))
        out.append(QStringLiteral("low definition"));
    return out;
}

QString bandwidthFor(const QString &quality)
{
    if (quality == u"low definition")
        return QStringLiteral("128");
    if (quality == u"standard definition")
        return QStringLiteral("512");
    if (quality == u"high definition")
        return QStringLiteral("1024");
    return {};
}

QString commandCode(int selectedPart, int partCount, bool randomProvider)
{
    if (randomProvider)
        return QStringLiteral("rrun");
    // The last part, or no part chosen, uses "rrup"; otherwise part index 1 of 4 gives "rru2".
    if (selectedPart < 0 || selectedPart == partCount - 1)
        return QStringLiteral("rrup");
    return QStringLiteral("rru") + QString::number(selectedPart + 1);
}

Command build(const QString &code, const QString &user, const QString &password,
    const QString &currentChannel, const QString &caption, const QString &bandwidth, int weekday, int slot,
    const QString &region, const QString &token)
{
    return Command(code, u'^')
        .arg(user)
        .secret(password, u'|')
        .arg(currentChannel)
        .arg(caption)
        .arg(bandwidth)
        .arg(QString::number(weekday))
        .arg(QString::number(slot))
        .arg(region)
        .arg(token)
        .spacesToTilde();
}

Answer read(const QString &code, const QString &answer)
{
    Answer a;
    QString text = answer;
    if (code == u"rrup") {
        // A leading "n" to "rrup" means not available, and nothing else is read.
        if (text.startsWith(u'n')) {
            a.notAvailable = true;
            return a;
        }
        // Only an ASCII digit counts: "3h..." gives 4 parts and leaves "h..." to be read as an
        // address.
        if (!text.isEmpty() && text.at(0).isDigit() && text.at(0).unicode() < 128) {
            a.parts = text.at(0).digitValue() + 1;
            text.remove(0, 1);
        }
    }
    a.rest = RecordingRefusal::stripQuality(text, &a.label);
    a.isAddress = RecordingRefusal::isAddress(a.rest);
    return a;
}

QString recordingAddress(const QString &address)
{
    return Playback::transportAddress(address);
}

} // namespace RerunRequest
