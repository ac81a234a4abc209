#pragma once

#include "AccountInput.h"
#include "SaveAnswer.h"
#include "protocol/Command.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The Sign-up window of the education networks without widgets: the checks
// and request ("nerd" new, "ner2" edit), the school list from "scho" and the
// rules that tie the role, class and check boxes together.
class SignupForm {
public:
    struct Input : AccountInput {
        QString lastName;
        QString firstName;
        QString country; // chosen items' texts; empty when none is chosen
        QString county;
        QDate birth;
        QString sex;
        QString town;
        QString role; // English, also when the Romanian twin list was used
        QString school;
        QString classNumber;
        QString classLetter;
        bool classMaster = false;
        bool schoolDirector = false;
        QString organization;
    };

    struct Outcome {
        QString refusal; // English text to show; empty when the form may be sent
        QStringList fields; // the sixteen request fields, in request order
    };

    static Outcome check(const Input &input);
    static Command request(bool newMode, const QStringList &fields);
    // The school name as the server keeps it: without the blanks at its end.
    static QString trimSchool(QString school);
    // The school list after a "scho" answer: its lines when there is more than
    // one, then "NA" in every case.
    static QStringList schoolList(const QString &answer);

    // What the role and check-box rules do to the controls.
    enum class Choice {
        Keep, // leave the selection
        Nothing, // select nothing
        NA, // select "NA" (for the school: its last entry)
        NothingIfNA // clear an "NA" selection, keep any other
    };
    struct Controls {
        bool schoolEnabled = true;
        bool classEnabled = true;
        bool masterEnabled = false;
        bool directorEnabled = false;
        bool organizationEnabled = false;
        bool master = false;
        bool director = false;
        Choice school = Choice::Keep;
        Choice classes = Choice::Keep;
        Choice organization = Choice::Keep;
    };
    static Controls chooseRole(const QString &role, Controls controls);
    static Controls toggleClassMaster(bool ticked, Controls controls);
    static Controls toggleSchoolDirector(bool ticked, Controls controls);

    using Answer = SaveAnswer;
    static Answer classify(const QString &answer);
};
