/*
 * Edits the four parental-control values held by a shared ParentalControl. Each showing refreshes
 * the texts and reloads every widget from ParentalControl, so edits left behind by Cancel or the
 * close button are gone the next time; OK writes all four values back, closes the dialog and only
 * then emits settingsAccepted.
 */
#include "ParentalSettingsWindow.h"

#include "ParentalControl.h"
#include "app/Catalogue.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Lower bound for the code box's width, in pixels; the fixed-size layout never makes it narrower
// than this.
constexpr int kMinimumBoxWidth = 180;
}

ParentalSettingsWindow::ParentalSettingsWindow(ParentalControl &control, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint),
      m_control(control),
      m_active(new QCheckBox(this)),
      m_codeLabel(new QLabel(this)),
      m_code(new QLineEdit(this)),
      m_xxxChannels(new QCheckBox(this)),
      m_adultVideo(new QCheckBox(this)),
      m_ok(new QPushButton(this)),
      m_cancel(new QPushButton(this))
{
    setModal(true);
    // With the label as buddy, a mnemonic in the translated label text moves focus to the code
    // box.
    m_codeLabel->setBuddy(m_code);
    // As the default button, OK is triggered by Enter in any field, which runs okClicked.
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &ParentalSettingsWindow::okClicked);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *code = new QHBoxLayout;
    code->addWidget(m_codeLabel);
    // Stretch factor 1 gives any extra width of the row to the code box, not to its label.
    code->addWidget(m_code, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_active);
    layout->addLayout(code);
    layout->addWidget(m_xxxChannels);
    layout->addWidget(m_adultVideo);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // Fixed at what the texts of the current language need.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_code->setMinimumWidth(kMinimumBoxWidth);

    // Sets the texts before the first layout pass, so the fixed size is computed for real texts
    // rather than empty ones.
    ChangeLanguage();
}

void ParentalSettingsWindow::ChangeLanguage()
{
    setWindowTitle(GetLang(QStringLiteral("Parental Control Settings")));
    m_active->setText(GetLang(QStringLiteral("Activate Parental Control")));
    m_codeLabel->setText(GetLang(QStringLiteral("Access code")) + u':');
    m_xxxChannels->setText(GetLang(QStringLiteral("Show XXX Channels")));
    m_adultVideo->setText(GetLang(QStringLiteral("Show Adult Video on Demand")));
    m_ok->setText(GetLang(QStringLiteral("OK")));
    m_cancel->setText(GetLang(QStringLiteral("Cancel")));
}

void ParentalSettingsWindow::showEvent(QShowEvent *event)
{
    // The language may have changed while the window was hidden, so the texts are renewed before
    // the fixed-size layout is computed for this showing.
    ChangeLanguage();
    // The values are reread on every showing, which discards whatever a cancelled earlier showing
    // left in the widgets.
    m_active->setChecked(m_control.active());
    m_code->setText(m_control.code());
    m_xxxChannels->setChecked(m_control.showXXXChannels());
    m_adultVideo->setChecked(m_control.showAdultVideoOnDemand());
    m_active->setFocus();
    QDialog::showEvent(event);
}

void ParentalSettingsWindow::okClicked()
{
    m_control.setActive(m_active->isChecked());
    m_control.setCode(m_code->text());
    m_control.setShowXXXChannels(m_xxxChannels->isChecked());
    m_control.setShowAdultVideoOnDemand(m_adultVideo->isChecked());
    // accept() runs before the signal, so receivers find the window already closed.
    accept();
    Q_EMIT settingsAccepted();
}
