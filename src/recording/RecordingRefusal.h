#pragma once

#include <QString>

// The answers of the channel and re-run requests as the Recording and Re-Run
// pages read them: a stream address, or a refusal mapped to the text shown.
namespace RecordingRefusal {

// The answer with a leading "SD" and then a leading "LD" removed; `label`
// gets "SD" or "LD" when one was removed.
QString stripQuality(const QString &answer, QString *label = nullptr);
// The channel request's answer for the Recording page: the server labels an
// address "HD" too (when only the high definition exists), so a leading "HD"
// goes first, then as stripQuality.
QString stripLiveQuality(const QString &answer);
// A stripped answer that starts with "h" or "m" is a stream address.
bool isAddress(const QString &stripped);

struct Refusal {
    bool accessDenied = false; // no message: the session is logged out
    QString shownText; // English, translated by the caller
};
// `rerun` adds the Re-Run page's extra row ("ecording not available...").
Refusal map(const QString &answer, bool rerun);

} // namespace RecordingRefusal
