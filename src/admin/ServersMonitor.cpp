/*
 * Runs the data side of the servers monitor. refresh probes the base address's host and sends
 * "stat" with the session's user and password. It parses the answer, and through show it splits
 * the rows by group into the seven table models and returns the totals. The returned Outcome tells
 * the window what happened; on a failure the first model's corner reads "Error". setHeadings keeps
 * the translated channel word that show puts into every grid's channel heading. mobileStreams
 * sends "stam" to the same address.
 */
#include "ServersMonitor.h"

#include "app/Catalogue.h"
#include "app/DiagnosticLog.h"
#include "protocol/CommandChannel.h"
#include "protocol/SessionState.h"

ServersMonitor::ServersMonitor(Parts parts) : m(std::move(parts))
{
    for (auto &grid : m_grids)
        grid = std::make_unique<ServerTableModel>();
}

ServersMonitor::~ServersMonitor() = default;

void ServersMonitor::setHeadings(const QStringList &headings)
{
    // Only a full heading list replaces the channel word; a list of another length still goes to
    // every grid but keeps the previous word.
    if (headings.size() == ServerTableModel::kColumns)
        m_channelWord = headings.at(ServerTableModel::Channel);
    for (auto &grid : m_grids)
        grid->setHeadings(headings);
}

void ServersMonitor::clear()
{
    for (auto &grid : m_grids)
        grid->clear();
}

ServersMonitor::Refresh ServersMonitor::refresh(const QString &baseAddress)
{
    Refresh result;
    // A missing probe counts as unreachable, so nothing is sent without one.
    if (!m.probe || !m.probe(baseAddress, kProbeTimeoutMs)) {
        result.outcome = Outcome::Unreachable;
        return result;
    }
    const CommandResult sent = m.channel.send(
        baseAddress, Command(QStringLiteral("stat")).arg(m.session.user).secret(m.session.password));
    // outcome keeps its default Failed here and in the refused case below.
    if (!sent.ok) {
        m_grids[0]->setCorner(GetLang(QStringLiteral("Error")));
        return result;
    }
    if (sent.answer.startsWith(u'@')) {
        result.outcome = Outcome::Notice;
        result.notice = sent.answer.mid(1);
        return result;
    }
    result.answer = StatAnswer::parse(sent.answer);
    if (!result.answer.ok) {
        DiagnosticLog::write(QStringLiteral("stat"), QStringLiteral("refused: ") + result.answer.error);
        m_grids[0]->setCorner(GetLang(QStringLiteral("Error")));
        return result;
    }
    result.totals = show(result.answer);
    result.outcome = Outcome::Shown;
    return result;
}

MonitorTotals ServersMonitor::show(const StatAnswer &answer)
{
    if (!answer.ok) {
        m_grids[0]->setCorner(GetLang(QStringLiteral("Error")));
        return {};
    }
    const MonitorTotals totals = MonitorTotals::of(answer);
    std::array<QVector<StatAnswer::Row>, kGrids> rows;
    // parse has checked that row.group indexes answer.groups and that there are at most seven
    // groups, so rows[g] and m_grids[g] stay in range.
    for (const StatAnswer::Row &row : answer.rows)
        rows[row.group].append(row);
    // Grids past the answer's groups are not refilled and keep their old rows.
    for (int g = 0; g < answer.groups.size(); ++g) {
        const MonitorTotals::Group &group = totals.groups.at(g);
        m_grids[g]->setRows(
            rows[g], MonitorTotals::channelHeading(m_channelWord, group), QString::number(group.connections));
    }
    return totals;
}

bool ServersMonitor::mobileStreams(const QString &baseAddress, QString *text)
{
    const CommandResult sent = m.channel.send(
        baseAddress, Command(QStringLiteral("stam")).arg(m.session.user).secret(m.session.password));
    // On a failure *text is not written.
    if (!sent.ok)
        return false;
    *text = sent.answer;
    return true;
}
