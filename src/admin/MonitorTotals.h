#pragma once

#include "StatAnswer.h"

#include <QVector>

// What the servers monitor shows besides the rows: per group the "Channel
// (offline/active)" heading and the connections in the corner cell, and over
// all groups the connections per bit rate, "Total" and "Actual Total".
struct MonitorTotals {
    struct Group {
        int active = 0; // rows whose "Active" is "True"
        int offline = 0; // of those, the ones whose "Online" is "False"
        qint64 connections = 0; // "Cons" of the rows that carry a channel
        int rows = 0;
    };

    QVector<Group> groups; // one per group of the answer
    qint64 connections1024 = 0;
    qint64 connections512 = 0;
    qint64 connections128 = 0;
    qint64 total = 0; // the answer's grand total
    // The grand total, plus the offline servers outside the first group, less
    // the first group's rows counted again by each of the other groups.
    qint64 actualTotal = 0;
    int offline = 0; // offline active servers in every group: the alert's number

    static MonitorTotals of(const StatAnswer &answer);
    // The "Channel" heading (translated) + " (" + offline + "/" + active + ")"
    static QString channelHeading(const QString &channel, const Group &group);
};
