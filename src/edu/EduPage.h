#pragma once

#include "EduPageView.h"

#include <QWidget>

class QLabel;
class QPushButton;

// The EDU page of the main window: "Tests", "Polls", "Contests", "Courses",
// "Refresh", "Admin" and the learner's points and validation status. It
// shows and forwards; the rest is EduController's.
class EduPage : public QWidget, public EduPageView {
    Q_OBJECT
public:
    explicit EduPage(QWidget *parent = nullptr);

    void ChangeLanguage();

    // EduPageView
    void setStanding(const QString &points, const QString &reputation, const QString &status) override;

Q_SIGNALS:
    void testsClicked();
    void pollsClicked();
    void contestsClicked();
    void coursesClicked();
    void refreshClicked();
    void adminClicked();

private:
    QPushButton *m_tests;
    QPushButton *m_polls;
    QPushButton *m_contests;
    QPushButton *m_courses;
    QPushButton *m_refresh;
    QPushButton *m_admin;
    QLabel *m_points;
    QLabel *m_reputation;
    QLabel *m_status;
    bool m_standingShown = false;
};
