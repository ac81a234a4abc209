#pragma once

#include "EduTakeWindow.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

// The page window of courses and the catalogue: the page's title ("Item" in
// the catalogue), its text, "<< Back", "Next >>", and in the catalogue the
// price row (credits, pieces, total, "Buy").
class EduSlideWindow : public EduTakeWindow {
    Q_OBJECT
public:
    explicit EduSlideWindow(PlayerFactory makePlayer, QWidget *parent = nullptr);

    void ChangeLanguage() override;

    void showPage(const QString &title, const QString &body, bool catalogue, const QString &price) override;
    QString pieces() const override;
    void setTotal(const QString &total) override;

Q_SIGNALS:
    void nextClicked();
    void backClicked();
    void buyClicked();
    void piecesChanged();

private:
    bool m_catalogue = false;
    QLabel *m_titleLabel;
    QLineEdit *m_title;
    QLabel *m_bodyLabel;
    QPlainTextEdit *m_body;
    QWidget *m_priceRow;
    QLabel *m_creditsLabel;
    QLineEdit *m_credits;
    QLabel *m_piecesLabel;
    QSpinBox *m_pieces;
    QLabel *m_total;
    QPushButton *m_buy;
    QPushButton *m_back;
    QPushButton *m_next;
};
