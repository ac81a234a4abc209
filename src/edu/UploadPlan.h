#pragma once

#include "EduMode.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The files of a published entry, in the order the server takes them, each
// into the entry's folder on the FTP server: "test.ini" as name + ".ini",
// the preface as name + "_preface.txt" after a pause of 1000 ms, then for
// every question or page in list order its media file and, for courses and
// catalogues, its page text, each followed by a pause of 1000 ms.
class UploadPlan {
public:
    static constexpr int kPauseMs = 1000;

    struct Step {
        QString localFile; // full path in the authoring folder
        QString remoteName; // file name in the entry's folder
        int pauseBeforeMs = 0;
        int pauseAfterMs = 0;
    };

    struct Item {
        QString mediaFile; // "mf", or empty
        QString slide; // "slide", or empty
    };

    // `folder` is the authoring folder with a trailing "/".
    static UploadPlan make(
        const QString &folder, const QString &name, EduKind mode, const QVector<Item> &items);

    const QVector<Step> &steps() const { return m_steps; }
    // The first file named in the entry that cannot be sent: a name that
    // would lead out of the authoring folder (or out of the entry's folder
    // on the server), or a file that is not there. Empty when all can go.
    QString missingFile() const;

private:
    QVector<Step> m_steps;
    QStringList m_unsafe;
};
