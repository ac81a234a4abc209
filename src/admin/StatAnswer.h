#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The servers monitor's "stat" answer. Fields are separated by "_":
//   N, nineteen counters, M (groups, at most seven), M group names,
//   N rows of 11 fields (group name, then "Active" .. "Total"),
//   and everything left: the grand total.
// An answer that is short, names a group it did not list, or whose counts
// and totals are not numbers is refused as a whole: the monitor then shows
// "Error" and never a part of the tables or a wrong total.
struct StatAnswer {
    static constexpr int kCounterCount = 19;
    static constexpr int kMaxGroups = 7;
    static constexpr int kRowFields = 11;
    // The grid's columns after "No.": "Active", "Server", "Channel", "Last
    // Reported", "Cons", "Online", "Port", "Band", "Rec", "Total".
    enum Column { Active, Server, Channel, LastReported, Cons, Online, Port, Band, Rec, Total, ColumnCount };

    struct Row {
        int group = 0; // index into groups
        QStringList values; // ColumnCount texts
        QString value(Column column) const { return values.value(column); }
        bool active() const { return values.value(Active) == u"True"; }
        // Active and not online: the servers the alert counts.
        bool offline() const { return active() && values.value(Online) == u"False"; }
        qint64 connections() const; // "Cons" (checked to be a number or empty)
    };

    bool ok = false;
    QString error; // why the answer was refused (for logs)
    QStringList counterValues; // kCounterCount texts, in counterNames() order
    QStringList groups; // M names
    QVector<Row> rows; // in arrival order
    qint64 grandTotal = 0;
    QString grandTotalText;

    static StatAnswer parse(const QString &answer);
    // "Uptime", "New Accounts", ... "Ads Clicks".
    static const QStringList &counterNames();
};
