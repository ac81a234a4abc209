/*
 * Free functions with no state. They build the "vode"/"voda", "advi" and "advr" commands from the
 * account, the title and other values, and turn the server's answer text into an Answer or a
 * TitleInfo. Those results decide what VodController does and what the strip shows.
 */
#include "VodRequest.h"

#include "tv/Playback.h"

namespace VodRequest {

Command build(bool buy, const QString &user, const QString &password, const QString &currentChannel,
    const QString &title, const QString &bandwidth)
{
    // Asking and buying differ only in the code; the rest of the request is the same, so a
    // purchase repeats the exact question that gave the price.
    return Command(buy ? QStringLiteral("voda") : QStringLiteral("vode"), u'^')
        .arg(user)
        .secret(password, u'|')
        .arg(currentChannel)
        .arg(title)
        .arg(bandwidth)
        .spacesToTilde();
}

namespace {
bool isWholeNumber(const QString &text)
{
    // An empty text is no number, so a lone "@" reads as unavailable.
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        // Only ASCII digits count: "12" is a price, while "1.5", "-3" and " 5" are not.
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}
} // namespace

Answer interpret(bool ok, const QString &answer)
{
    Answer a;
    // A line break after the text is the server's framing, not part of it.
    const QString text = answer.trimmed();
    if (!ok || text.isEmpty()) {
        a.text = kUnavailable;
        return a;
    }
    if (text.startsWith(u'm')) {
        // An address, when it is one; "maintenance..." and the like are refusals.
        if (Playback::isNetworkStreamAddress(text)) {
            a.kind = Answer::Kind::Play;
            a.address = text;
            return a;
        }
        a.text = text;
        return a;
    }
    if (text.startsWith(u'@')) {
        // This answer also starts with "@", so it must be matched before the text after the "@" is
        // read as a price.
        if (text == kInsufficientAnswer) {
            a.kind = Answer::Kind::InsufficientCredits;
            return a;
        }
        const QString price = text.mid(1);
        if (isWholeNumber(price)) {
            a.kind = Answer::Kind::Buy;
            a.price = price;
            return a;
        }
        a.text = kUnavailable;
        return a;
    }
    // The whole trimmed answer must match exactly; anything longer or different is shown as a
    // refusal.
    if (text == kAccessDenied) {
        a.kind = Answer::Kind::AccessDenied;
        return a;
    }
    a.text = text;
    return a;
}

Command titleInfo(const QString &user, const QString &password, const QString &title)
{
    return Command(QStringLiteral("advi")).credentials(user, password).arg(title);
}

Command rating(const QString &user, const QString &password, const QString &title, const QString &grade)
{
    return Command(QStringLiteral("advr")).credentials(user, password).arg(title).arg(grade);
}

TitleInfo readTitleInfo(bool ok, const QString &answer)
{
    if (!ok)
        return {};
    // "12^4.5^0" gives views "12", rating "4.5" and rated "0". A short answer such as "12" leaves
    // the missing parts empty, because value() returns an empty string past the end.
    const QStringList parts = answer.trimmed().split(u'^');
    return { parts.value(0), parts.value(1), parts.value(2) };
}

QString barText(const TitleInfo &info, const QString &viewsWord, const QString &ratedWord)
{
    // An empty rating is shown as "n/a", so the strip never ends with ": " and nothing after it.
    const QString rating = info.rating.isEmpty() ? QStringLiteral("n/a") : info.rating;
    return viewsWord + QStringLiteral(": ") + info.views + QStringLiteral("; ") + ratedWord
        + QStringLiteral(": ") + rating;
}

bool offersRating(const TitleInfo &info)
{
    // Only an exact "0" offers rating; an empty flag, as after a failed request, hides the button.
    return info.rated == u"0";
}

bool isEduNetwork(const QString &networkName)
{
    // The check ignores case and matches anywhere in the name: "Net_EDU" and "x_edu_y" both count.
    return networkName.toLower().contains(QStringLiteral("_edu"));
}

} // namespace VodRequest
