/*
 * The modal New Ad dialog that the ads controller drives through NewAdView. It reports its own
 * showing, each button and each picture choice as signals, and takes back pictures, price,
 * validity and busy state through setters. Price and validity are kept as raw strings and redrawn
 * by showPrice together with the translated words, so a new value and a language change both
 * rebuild the same two labels. Escape and the title bar's X go through reject(), which only emits
 * cancelClicked; the dialog really closes only when closeNewAd calls QDialog::reject, so the
 * controller decides when the window goes.
 */
#include "NewAdWindow.h"

#include "app/Catalogue.h"
#include "widgets/InfoBox.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Not passed through GetLang: ChangeLanguage appends it in parentheses after the translated "Link
// or email".
const QString kExampleAddress = QStringLiteral("ex: john.smith@example.com");
}

// The children are created without a parent; the layouts built in the body reparent them to the
// dialog, which then owns and deletes them.
NewAdWindow::NewAdWindow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      m_titleLabel(new QLabel),
      m_title(new QLineEdit),
      m_messageLabel(new QLabel),
      m_message(new QLineEdit),
      m_linkLabel(new QLabel),
      m_link(new QLineEdit),
      m_webLabel(new QLabel),
      m_web(new QLineEdit),
      m_chooseWeb(new QPushButton(QStringLiteral("..."))),
      m_mobileLabel(new QLabel),
      m_mobile(new QLineEdit),
      m_chooseMobile(new QPushButton(QStringLiteral("..."))),
      m_price(new QLabel),
      m_validity(new QLabel),
      m_preview(new QPushButton),
      m_info(new QPushButton),
      m_cancel(new QPushButton),
      m_ok(new QPushButton)
{
    setObjectName(QStringLiteral("newAdWindow"));
    setModal(true);
    m_title->setObjectName(QStringLiteral("adTitle"));
    m_message->setObjectName(QStringLiteral("adMessage"));
    m_link->setObjectName(QStringLiteral("adLink"));
    m_web->setObjectName(QStringLiteral("webPicture"));
    m_mobile->setObjectName(QStringLiteral("mobilePicture"));
    // A picture enters its field only through "..." and its checks.
    m_web->setReadOnly(true);
    m_mobile->setReadOnly(true);
    // Each label is tied to its field, so a shortcut in a translated label text moves focus to
    // that field.
    m_titleLabel->setBuddy(m_title);
    m_messageLabel->setBuddy(m_message);
    m_linkLabel->setBuddy(m_link);
    m_webLabel->setBuddy(m_web);
    m_mobileLabel->setBuddy(m_mobile);
    m_chooseWeb->setFixedWidth(32);
    m_chooseMobile->setFixedWidth(32);
    // Enter in any line edit clicks OK, which only emits okClicked; nothing is connected to
    // accept(), so the dialog stays open until the controller closes it.
    m_ok->setDefault(true);

    auto *form = new QGridLayout;
    int row = 0;
    // The button member is cast to QPushButton* so that all five tuples share one type for the
    // initializer list. Each entry takes two rows: the label spans both columns on the first, and
    // the field sits in column 0 with an optional "..." in column 1 on the second. Title goes to
    // rows 0 and 1, message to 2 and 3, link to 4 and 5, web to 6 and 7 with m_chooseWeb, and
    // mobile to 8 and 9 with m_chooseMobile.
    for (auto [label, field, button] : { std::tuple { m_titleLabel, m_title, (QPushButton *)nullptr },
             std::tuple { m_messageLabel, m_message, (QPushButton *)nullptr },
             std::tuple { m_linkLabel, m_link, (QPushButton *)nullptr },
             std::tuple { m_webLabel, m_web, m_chooseWeb },
             std::tuple { m_mobileLabel, m_mobile, m_chooseMobile } }) {
        form->addWidget(label, row++, 0, 1, 2);
        form->addWidget(field, row, 0);
        if (button)
            form->addWidget(button, row, 1);
        ++row;
    }
    form->setColumnMinimumWidth(0, 380);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_preview);
    buttons->addWidget(m_info);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addSpacing(8);
    // The price and the date come from the server: shown as the letters they are.
    m_price->setTextFormat(Qt::PlainText);
    m_validity->setTextFormat(Qt::PlainText);
    layout->addWidget(m_price);
    layout->addWidget(m_validity);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // The dialog takes its layout's size hint and cannot be resized by the user; a longer
    // translation or price text resizes the window instead.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_chooseWeb, &QPushButton::clicked, this, [this] { choosePicture(AdPicture::Kind::Web); });
    connect(m_chooseMobile, &QPushButton::clicked, this, [this] { choosePicture(AdPicture::Kind::Mobile); });
    connect(m_preview, &QPushButton::clicked, this, &NewAdWindow::previewClicked);
    connect(m_info, &QPushButton::clicked, this, &NewAdWindow::infoClicked);
    connect(m_cancel, &QPushButton::clicked, this, &NewAdWindow::cancelClicked);
    connect(m_ok, &QPushButton::clicked, this, &NewAdWindow::okClicked);
    // The price and the date are still empty here, so their labels show the translated words with
    // no value until the controller sets them.
    ChangeLanguage();
}

void NewAdWindow::ChangeLanguage()
{
    setWindowTitle(GetLang(QStringLiteral("New Ad")));
    m_titleLabel->setText(GetLang(QStringLiteral("Title (ex: iPhone 3GS)")));
    m_messageLabel->setText(GetLang(QStringLiteral("Message (ex: selling iPhone 3GS, 200 EUR)")));
    m_linkLabel->setText(
        GetLang(QStringLiteral("Link or email")) + QStringLiteral(" (") + kExampleAddress + u')');
    m_webLabel->setText(GetLang(QStringLiteral("Image (JPG) for web ads (max 800x600, 4:3, 150 kb)")));
    m_mobileLabel->setText(GetLang(QStringLiteral("Image (JPG) for mobile ads (max 320x240, 4:3, 30 kb)")));
    m_chooseWeb->setAccessibleName(GetLang(QStringLiteral("Choose the picture for web ads")));
    m_chooseMobile->setAccessibleName(GetLang(QStringLiteral("Choose the picture for mobile ads")));
    m_preview->setText(GetLang(QStringLiteral("Preview")));
    m_info->setText(GetLang(QStringLiteral("Info")));
    m_cancel->setText(GetLang(QStringLiteral("Cancel")));
    m_ok->setText(GetLang(QStringLiteral("OK")));
    // The price and validity labels also hold translated words, so they are rebuilt with the
    // stored values.
    showPrice();
}

// With m_priceValue "50" the first label reads "Cost to publish ad: 50 credits"; m_validUntil
// follows the second label's ": " unchanged.
void NewAdWindow::showPrice()
{
    m_price->setText(GetLang(QStringLiteral("Cost to publish ad")) + QStringLiteral(": ") + m_priceValue
        + u' ' + GetLang(QStringLiteral("credits")));
    m_validity->setText(
        GetLang(QStringLiteral("Ad will be valid until")) + QStringLiteral(": ") + m_validUntil);
}

void NewAdWindow::openNewAd()
{
    // Translated again before each showing, because the language may have changed while the window
    // was hidden. exec() blocks, so the controller's handlers for this window's signals run inside
    // this call.
    ChangeLanguage();
    exec();
}

AdForm::Fields NewAdWindow::fields() const
{
    // The order title, message, link, web picture, mobile picture must match the order of
    // AdForm::Fields' members.
    return { m_title->text(), m_message->text(), m_link->text(), m_web->text(), m_mobile->text() };
}

void NewAdWindow::choosePicture(AdPicture::Kind kind)
{
    // Qt's own dialog: the same on every desktop, and reachable by name on
    // the accessibility bus.
    const QString file = QFileDialog::getOpenFileName(this, GetLang(QStringLiteral("Open")), QString(),
        QStringLiteral("JPEG (*.jpg)"), nullptr, QFileDialog::DontUseNativeDialog);
    // A cancelled file dialog returns an empty name, and nothing is emitted. The field itself is
    // not touched here: it changes only when the controller calls setPicture.
    if (!file.isEmpty())
        Q_EMIT pictureChosen(kind, file);
}

// Any kind other than Web fills the mobile field.
void NewAdWindow::setPicture(AdPicture::Kind kind, const QString &file)
{
    (kind == AdPicture::Kind::Web ? m_web : m_mobile)->setText(file);
}

void NewAdWindow::setPrice(const QString &credits)
{
    m_priceValue = credits;
    showPrice();
}

void NewAdWindow::setValidUntil(const QString &dateTime)
{
    m_validUntil = dateTime;
    showPrice();
}

void NewAdWindow::setBusy(bool busy)
{
    // "Cancel" is left out of the list, so a cancel request can still reach the controller while
    // the window is busy. The picture fields are read-only, so disabling their "..." buttons is
    // enough.
    for (QWidget *w : std::initializer_list<QWidget *> {
             m_title, m_message, m_link, m_chooseWeb, m_chooseMobile, m_preview, m_info, m_ok })
        w->setEnabled(!busy);
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void NewAdWindow::closeNewAd()
{
    // Calls the base class directly: going through the override below would only emit
    // cancelClicked again and never close the window.
    QDialog::reject();
}

void NewAdWindow::reject()
{
    // Does not close the window: the controller answers with closeNewAd when it is ready.
    Q_EMIT cancelClicked();
}

void NewAdWindow::showInformation(const QString &englishText, const QString &detail)
{
    // The server's answer to a registration comes here too: plain text.
    QString text = GetLang(englishText);
    // Only the English text is translated; the detail follows a blank line untouched.
    if (!detail.isEmpty())
        text += QStringLiteral("\n\n") + detail;
    PlainMessageBox(this, text);
}

void NewAdWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The zero-delay timer emits shown from the dialog's event loop once the show event has been
    // handled, so the controller's price request starts with the window already on screen.
    QTimer::singleShot(0, this, &NewAdWindow::shown);
}
