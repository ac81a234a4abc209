#pragma once

#include "AuthoringChecks.h"
#include "EduItem.h"

#include <QString>
#include <QStringList>

#include <functional>

// The entry being written: "test.ini" in the authoring folder (the data
// folder's "temp"), beside the media files and page texts of its questions
// and pages. Every change of the list rewrites the file whole.
class AuthoringDraft {
public:
    // `folder` ends with "/"; it is made when missing.
    explicit AuthoringDraft(QString folder);

    QString folder() const { return m_folder; }
    QString itemFile() const { return m_folder + QStringLiteral("test.ini"); }

    // A new entry: the old "test.ini" goes, the list is empty.
    void startNew();
    // An entry fetched for a change: reads "test.ini" as it came.
    bool load(QString *error);
    EduItem &item() { return m_item; }
    const EduItem &item() const { return m_item; }
    QStringList texts() const;
    int count() const { return int(m_item.entries.size()); }
    // Writes the list as it stands (the section "General" and every item).
    bool save(QString *error = nullptr) const;

    // The points of all questions that have readable points, in hundredths,
    // and their sum (the authoring window's "p" label).
    QVector<qint64> points() const;
    qint64 pointsTotal() const;

    // The question editor's "Add" (index -1) or "Modify": runs the editor's
    // checks, then writes the question and the list. `error` gets the reason
    // when the file cannot be written (refused() is then true too).
    AuthoringChecks::Refusal putQuestion(
        int index, const AuthoringChecks::Question &question, EduKind mode, QString *error = nullptr);
    AuthoringChecks::Question question(int index) const;
    // The page editor's: the text goes into a page file of its own, named
    // by a number from 0 to 999 that no other page of the entry uses.
    AuthoringChecks::Refusal putPage(
        int index, const AuthoringChecks::Page &page, EduKind mode, QString *error = nullptr);
    AuthoringChecks::Page page(int index) const;

    bool remove(int index);
    // Moves the item at `from` to `to` (dragged in the list).
    bool move(int from, int to);

    // A media file chosen through "Browse" is copied in (replacing one of
    // that name); its name, or empty with *error set.
    QString copyMedia(const QString &source, QString *error);
    // A plain name of a file in the authoring folder: never a path that
    // leads elsewhere.
    bool hasFile(const QString &name) const;

    // The source of page numbers; QRandomGenerator unless a test sets one.
    std::function<int()> randomPageNumber;

private:
    QString unusedPageName(int except) const;

    QString m_folder;
    EduItem m_item;
};
