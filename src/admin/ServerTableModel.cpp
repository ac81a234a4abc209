/*
 * Model for one server-monitor grid, holding rows of kColumns strings. Column 0 is a row number
 * that the model adds itself. clear() and setRows() reset the whole model, while setCorner(),
 * setHeadings() and setPainted() only signal header or background changes. data() serves text for
 * display and, after setPainted(true), red or yellow backgrounds for active rows that are offline
 * or not recording. sort() reorders the rows in place between layout signals.
 */
#include "ServerTableModel.h"

#include <QColor>

#include <algorithm>

namespace {

QStringList numberedEmptyRow(int number)
{
    // The numbers start at 1, and the other kColumns - 1 cells are empty strings.
    QStringList row;
    row.reserve(ServerTableModel::kColumns);
    row.append(QString::number(number));
    for (int c = 1; c < ServerTableModel::kColumns; ++c)
        row.append(QString());
    return row;
}

bool numericColumn(int column)
{
    // These columns compare as numbers; every other column compares as text, where "10" sorts
    // before "9".
    return column == ServerTableModel::No || column == ServerTableModel::Cons
        || column == ServerTableModel::Port || column == ServerTableModel::Total;
}

} // namespace

ServerTableModel::ServerTableModel(QObject *parent) : QAbstractTableModel(parent)
{
    m_headings = { QStringLiteral("No."), QStringLiteral("Active"), QStringLiteral("Server"),
        QStringLiteral("Channel"), QStringLiteral("Last Reported"), QStringLiteral("Cons"),
        QStringLiteral("Online"), QStringLiteral("Port"), QStringLiteral("Band"), QStringLiteral("Rec"),
        QStringLiteral("Total") };
    clear();
}

void ServerTableModel::setHeadings(const QStringList &headings)
{
    // A list of the wrong length is ignored, which lets headerData() index m_headings by section
    // without further checks.
    if (headings.size() != kColumns)
        return;
    m_headings = headings;
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
}

void ServerTableModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(kFreshRows);
    for (int r = 1; r <= kFreshRows; ++r)
        m_rows.append(numberedEmptyRow(r));
    m_channelHeading.clear();
    m_corner.clear();
    m_painted = false;
    endResetModel();
}

void ServerTableModel::setRows(
    const QVector<StatAnswer::Row> &rows, const QString &channelHeading, const QString &corner)
{
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(rows.size());
    int number = 0;
    for (const StatAnswer::Row &row : rows) {
        QStringList cells;
        cells.reserve(kColumns);
        // Each row becomes its 1-based arrival number followed by the answer's values, so
        // numbering restarts at 1 on every refresh.
        cells.append(QString::number(++number));
        cells.append(row.values);
        m_rows.append(std::move(cells));
    }
    m_channelHeading = channelHeading;
    m_corner = corner;
    m_painted = false;
    endResetModel();
}

void ServerTableModel::setCorner(const QString &text)
{
    m_corner = text;
    // Only the "No." header section is signalled, because it is the only one the corner text
    // affects.
    Q_EMIT headerDataChanged(Qt::Horizontal, No, No);
}

void ServerTableModel::setPainted(bool painted)
{
    // An unchanged flag emits nothing, so repeated timer calls trigger no repaint.
    if (m_painted == painted)
        return;
    m_painted = painted;
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, Online), index(int(m_rows.size()) - 1, Rec), { Qt::BackgroundRole });
}

QString ServerTableModel::cell(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= kColumns)
        return {};
    return m_rows.at(row).at(column);
}

int ServerTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ServerTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant ServerTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const QStringList &row = m_rows.at(index.row());
    if (role == Qt::DisplayRole)
        return row.at(index.column());
    // Colour is given only when the Active text is exactly "True": for example, Active "True" with
    // Online "False" paints the Online cell red, while Active "False" paints nothing.
    if (role == Qt::BackgroundRole && m_painted && row.at(Active) == u"True") {
        if (index.column() == Online && row.at(Online) == u"False")
            return QColor(Qt::red);
        if (index.column() == Rec && row.at(Rec) == u"False")
            return QColor(Qt::yellow);
    }
    return {};
}

QVariant ServerTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumns)
        return QAbstractTableModel::headerData(section, orientation, role);
    // A non-empty corner text such as "Error" replaces the "No." heading; an empty one falls back
    // to the stored heading.
    if (section == No && !m_corner.isEmpty())
        return m_corner;
    if (section == Channel && !m_channelHeading.isEmpty())
        return m_channelHeading;
    return m_headings.at(section);
}

void ServerTableModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= kColumns)
        return;
    Q_EMIT layoutAboutToBeChanged();
    const bool numeric = numericColumn(column);
    auto less = [column, numeric](const QStringList &a, const QStringList &b) {
        if (numeric)
            return a.at(column).toDouble() < b.at(column).toDouble();
        // QString's operator< compares UTF-16 code units, so the comparison is case-sensitive and
        // follows no locale.
        return a.at(column) < b.at(column);
    };
    if (order == Qt::AscendingOrder)
        std::stable_sort(m_rows.begin(), m_rows.end(), less);
    else
        std::stable_sort(m_rows.begin(), m_rows.end(),
            [&less](const QStringList &a, const QStringList &b) { return less(b, a); });
    Q_EMIT layoutChanged();
}
