#pragma once

#include "SubscriptionAnswers.h"

#include <QDialog>
#include <QVector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class SubscriptionsController;

// Subscriptions: the balance and current subscriptions, packages put
// together for a period and priced, and the "Charge Account" pages (SMS code,
// PayPal, card) that buy credits. The server work and the arithmetic live in
// SubscriptionsController and SubscriptionPrices; payment pages open in the
// desktop's browser.
class SubscriptionsWindow : public QDialog {
    Q_OBJECT
public:
    struct PaymentPages {
        QString paypalBase; // settings: where the PayPal and card pages live
        QString cardBase;
    };

    SubscriptionsWindow(SubscriptionsController &controller, QWidget *parent = nullptr);

    void setPaymentPages(const PaymentPages &pages) { m_pages = pages; }
    // UpdateCredits: "Available Credits: " + balance.
    void showBalance(const QString &balance);
    void ChangeLanguage();
    // The set-up (also "Refresh"); false when it stopped on a failure.
    bool setUp();

Q_SIGNALS:
    // The "sindor_" networks' student accounts, made and edited in the registration window.
    void createStudentAccount(const QString &student);
    void updateStudentAccount(const QString &student);
    // A payment page to open in the browser.
    void openPaymentPage(const QUrl &address);
    // "STB Link": the set-top box window, modal over this one.
    void stbLinkRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct ChargePage {
        QWidget *page = nullptr;
        QLabel *status = nullptr;
        QLabel *amountLabel = nullptr;
        QComboBox *amount = nullptr;
        QLabel *requiredLabel = nullptr;
        QLineEdit *required = nullptr;
        QLabel *purchaseLabel = nullptr;
        QLineEdit *purchase = nullptr;
        QLabel *remainingLabel = nullptr;
        QLineEdit *remaining = nullptr;
        QLabel *instructionsLabel = nullptr;
        QPlainTextEdit *instructions = nullptr;
        QPushButton *action = nullptr;
        QVector<PaymentOption> options;
    };
    enum Kind { Sms, PayPal, Card };

    QWidget *makeChargePage(ChargePage &page, Kind kind);
    QLabel *labelFor(QWidget *control);
    void describe(const QString &name);
    void add();
    void remove();
    void periodChanged();
    void recalculate();
    void suggest(ChargePage &page);
    void amountChosen(Kind kind);
    void validateCode();
    void pay(Kind kind);
    void refreshCredits();
    void subscribe();
    QString studentName() const;
    void showMessage(int kind, const QString &text);
    // The diagnostic log's mark of a finished set-up (the benchmark times it).
    void logFilled() const;

    SubscriptionsController &m_controller;
    PaymentPages m_pages;
    QVector<SubscriptionPackage> m_packages;
    QString m_balance; // of the window's account
    QList<QLabel *> m_labels; // with their English sources in m_labelTexts
    QStringList m_labelTexts;

    QLabel *m_balanceLabel;
    QListWidget *m_current;
    QLineEdit *m_student;
    QPushButton *m_create;
    QPushButton *m_update;
    QPushButton *m_refresh;
    QListWidget *m_available;
    QListWidget *m_chosen;
    QPushButton *m_add;
    QPushButton *m_remove;
    QComboBox *m_period;
    QSpinBox *m_days;
    QPlainTextEdit *m_description;
    QLineEdit *m_value;
    QLineEdit *m_discount;
    QLineEdit *m_total;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QGroupBox *m_charge;
    QTabWidget *m_chargeTabs;
    ChargePage m_chargePages[3];
    QLineEdit *m_code;
    QPushButton *m_refreshCredits;
    QPushButton *m_stbLink;
};

using TForm19 = SubscriptionsWindow;
