#pragma once

#include "VodRequest.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

// The education networks' strip over the top of the video while a title
// plays: views and rating, and while the account has not graded the title,
// "Rate this video" with a grade box at its left. A click elsewhere on the
// strip opens the service's home page.
class TitleBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 20;

    explicit TitleBar(QWidget *parent = nullptr);

    void showInfo(const VodRequest::TitleInfo &info);
    QString text() const;
    bool offersRating() const;
    QPushButton *rateButton() const { return m_rate; }
    QComboBox *gradeBox() const { return m_grade; }
    void ChangeLanguage();

Q_SIGNALS:
    // The grade box's text: "1".."5", empty when no grade is chosen.
    void rateClicked(const QString &grade);
    void homePageClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QPushButton *m_rate;
    QComboBox *m_grade;
    QLabel *m_text;
    VodRequest::TitleInfo m_info;
};
