#pragma once

#include "StbLink.h"

#include <QDialog>
#include <QVector>

class QLabel;
class QLineEdit;
class QPushButton;

// "STB Link": six two-character fields for the set-top box's MAC address,
// "Connect STB to your account", "Disconnect STB from your account" and
// "Close". The requests and answers are StbLink's.
class StbLinkWindow : public QDialog {
    Q_OBJECT
public:
    explicit StbLinkWindow(StbLink &link, QWidget *parent = nullptr);

    void ChangeLanguage();
    QStringList fields() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void show(const StbLink::Outcome &outcome);

    StbLink &m_link;
    QLabel *m_macLabel;
    QVector<QLineEdit *> m_fields;
    QPushButton *m_connect;
    QPushButton *m_disconnect;
    QPushButton *m_close;
};

using TForm44 = StbLinkWindow;
