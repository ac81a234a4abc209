#pragma once

#include "NewAdView.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The New Ad window (a fixed dialog): title, message, link or e-mail, the web
// and the mobile picture chosen through "...", the price and the validity,
// and "Preview", "Info", "Cancel", "OK". What the buttons do is
// AdsController's; closing the window asks it too (see reject()).
class NewAdWindow : public QDialog, public NewAdView {
    Q_OBJECT
public:
    explicit NewAdWindow(QWidget *parent = nullptr);

    void ChangeLanguage();
    QLineEdit *titleField() const { return m_title; }
    QLineEdit *messageField() const { return m_message; }
    QLineEdit *linkField() const { return m_link; }
    QLabel *priceLabel() const { return m_price; }

    // NewAdView
    void openNewAd() override;
    AdForm::Fields fields() const override;
    void setPicture(AdPicture::Kind kind, const QString &file) override;
    void setPrice(const QString &credits) override;
    void setValidUntil(const QString &dateTime) override;
    void setBusy(bool busy) override;
    void closeNewAd() override;
    void showInformation(const QString &englishText, const QString &detail = {}) override;

    // Escape and the window's X are "Cancel".
    void reject() override;

Q_SIGNALS:
    void shown();
    void pictureChosen(AdPicture::Kind kind, const QString &file);
    void previewClicked();
    void infoClicked();
    void cancelClicked();
    void okClicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void choosePicture(AdPicture::Kind kind);
    void showPrice();

    QLabel *m_titleLabel;
    QLineEdit *m_title;
    QLabel *m_messageLabel;
    QLineEdit *m_message;
    QLabel *m_linkLabel;
    QLineEdit *m_link;
    QLabel *m_webLabel;
    QLineEdit *m_web;
    QPushButton *m_chooseWeb;
    QLabel *m_mobileLabel;
    QLineEdit *m_mobile;
    QPushButton *m_chooseMobile;
    QLabel *m_price;
    QLabel *m_validity;
    QPushButton *m_preview;
    QPushButton *m_info;
    QPushButton *m_cancel;
    QPushButton *m_ok;
    QString m_priceValue;
    QString m_validUntil;
};

using TForm30 = NewAdWindow;
