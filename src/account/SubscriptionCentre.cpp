/*
 * Holds one subscriber's pass through the subscription centre. open() loads the channel list and
 * the package allowance. choose() and giveBack() move names between the sorted available list and
 * the chosen list. submit() sends the choice only when its size equals the allowance. Until open()
 * succeeds, both lists are empty and the allowance is 0, so choose() refuses every name.
 */
#include "SubscriptionCentre.h"

#include "SubscriptionAnswers.h"
#include "SubscriptionRequests.h"
#include "app/Catalogue.h"
#include "protocol/CommandChannel.h"
#include "protocol/ServerAddress.h"

namespace {
void sortNames(QStringList &names)
{
    // localeAwareCompare orders names as the user's locale would, not by code point.
    std::sort(names.begin(), names.end(),
        [](const QString &a, const QString &b) { return QString::localeAwareCompare(a, b) < 0; });
}
} // namespace

SubscriptionCentre::SubscriptionCentre(
    CommandChannel &channel, const QString &baseAddress, const QString &loginUser)
    : m_channel(channel), m_base(baseAddress), m_user(loginUser)
{
}

bool SubscriptionCentre::open()
{
    m_available.clear();
    m_chosen.clear();
    m_allowance = 0;
    const CommandResult channels = m_channel.send(m_base, SubscriptionRequests::centreChannels());
    if (!channels.ok)
        return false;
    const CommandResult allowance
        = m_channel.send(ServerAddress::onPort(m_base, SubscriptionRequests::kAllowancePort),
            SubscriptionRequests::allowance(m_user));
    const std::optional<int> count = allowance.ok ? PackageAllowance::parse(allowance.answer) : std::nullopt;
    if (!count)
        return false;
    // The channel list is kept only after the allowance is known, so a failed open() leaves
    // nothing half loaded.
    m_available = CentreChannels::parse(channels.answer);
    sortNames(m_available);
    m_allowance = *count;
    return true;
}

bool SubscriptionCentre::choose(const QString &name)
{
    if (remaining() <= 0 || !m_available.contains(name))
        return false;
    m_available.removeOne(name);
    m_chosen.append(name);
    return true;
}

bool SubscriptionCentre::giveBack(const QString &name)
{
    if (!m_chosen.removeOne(name))
        return false;
    m_available.append(name);
    // A returned name is sorted back in, so the available list stays ordered whatever the order of
    // the moves.
    sortNames(m_available);
    return true;
}

SubscriptionCentre::Submit SubscriptionCentre::submit()
{
    Submit s;
    if (m_chosen.size() != m_allowance) {
        s.refusal = GetLang(QStringLiteral("You need to select %1 channels...").arg(m_allowance));
        return s;
    }
    // Reached only with nothing chosen and an allowance of 0. With an allowance of 3 and two
    // chosen, the first check refuses instead, with "select 3 channels".
    if (m_allowance == 0) {
        s.refusal = GetLang(QStringLiteral("Please check your subscription with Zelcom..."));
        return s;
    }
    s.sent = true;
    const CommandResult r = m_channel.send(m_base, SubscriptionRequests::centreChoice(m_user, m_chosen));
    s.ok = r.ok;
    s.answer = r.answer;
    return s;
}
