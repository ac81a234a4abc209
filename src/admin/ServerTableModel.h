#pragma once

#include "StatAnswer.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QVector>

// One grid of the servers monitor: "No." and the ten columns of the answer's
// rows. A fresh grid holds 100 numbered empty rows; a refresh replaces them
// with the group's rows, numbered in arrival order. The corner cell (the
// "No." heading) carries the group's connections, or "Error" after a failed
// refresh. Offline and not-recording cells are coloured once the monitor's
// repaint timer has run (setPainted).
class ServerTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumns = 11;
    static constexpr int kFreshRows = 100;
    // The columns as the grid shows them ("No." first).
    enum Column { No, Active, Server, Channel, LastReported, Cons, Online, Port, Band, Rec, Total };

    explicit ServerTableModel(QObject *parent = nullptr);

    // The headings' texts (translated by the window), "No." first.
    void setHeadings(const QStringList &headings);
    // Back to 100 numbered empty rows and the plain headings.
    void clear();
    // The rows of one group, in arrival order; `channelHeading` replaces the "Channel" heading.
    void setRows(const QVector<StatAnswer::Row> &rows, const QString &channelHeading, const QString &corner);
    void setCorner(const QString &text);
    QString corner() const { return m_corner; }
    void setPainted(bool painted);

    QString cell(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Numerically for "No.", "Cons", "Port" and "Total", as text otherwise; ascending and stable.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QVector<QStringList> m_rows; // kColumns texts each
    QStringList m_headings;
    QString m_channelHeading; // empty: the plain heading
    QString m_corner; // empty: the plain "No." heading
    bool m_painted = false;
};
