/*
 * Shows a MAC address as six two-character fields and three buttons, and passes the field texts to
 * StbLink on each click. StbLink::connect or disconnect returns an Outcome, which show() turns
 * into one modal message box per message, in order, before it closes the dialog when the outcome
 * asks. ChangeLanguage sets every visible text through GetLang and runs at construction and at
 * every show, so a language change made while the dialog was hidden appears when it reopens.
 */
#include "StbLinkWindow.h"

#include "app/Catalogue.h"
#include "widgets/InfoBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

StbLinkWindow::StbLinkWindow(StbLink &link, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint),
      m_link(link),
      m_macLabel(new QLabel(this)),
      m_connect(new QPushButton(this)),
      m_disconnect(new QPushButton(this)),
      m_close(new QPushButton(this))
{
    setObjectName(QStringLiteral("TForm44"));
    auto *row = new QHBoxLayout;
    row->addWidget(m_macLabel);
    // Six fields named "mac1" to "mac6", with a "-" label only between neighbours: five separators
    // in all.
    for (int f = 0; f < StbLink::kFields; ++f) {
        auto *field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("mac%1").arg(f + 1));
        field->setMaxLength(2);
        field->setFixedWidth(36);
        m_fields.append(field);
        row->addWidget(field);
        if (f + 1 < StbLink::kFields)
            row->addWidget(new QLabel(QStringLiteral("-"), this));
    }
    m_macLabel->setBuddy(m_fields.first());
    // Each click reads all six texts afresh through fields(); nothing is kept between clicks.
    connect(m_connect, &QPushButton::clicked, this, [this] { show(m_link.connect(fields())); });
    connect(m_disconnect, &QPushButton::clicked, this, [this] { show(m_link.disconnect(fields())); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(m_connect);
    layout->addWidget(m_disconnect);
    layout->addWidget(m_close);
    ChangeLanguage();
}

void StbLinkWindow::ChangeLanguage()
{
    setWindowTitle(GetLang(QStringLiteral("STB Link")));
    m_macLabel->setText(GetLang(QStringLiteral("MAC Address")));
    // Accessible names number the fields from 1, e.g. "MAC Address 3" for the third field.
    for (int f = 0; f < m_fields.size(); ++f)
        m_fields.at(f)->setAccessibleName(
            GetLang(QStringLiteral("MAC Address")) + QStringLiteral(" %1").arg(f + 1));
    m_connect->setText(GetLang(QStringLiteral("Connect STB to your account")));
    m_disconnect->setText(GetLang(QStringLiteral("Disconnect STB from your account")));
    m_close->setText(GetLang(QStringLiteral("Close")));
}

void StbLinkWindow::showEvent(QShowEvent *event)
{
    ChangeLanguage();
    QDialog::showEvent(event);
}

QStringList StbLinkWindow::fields() const
{
    QStringList texts;
    for (const QLineEdit *field : m_fields)
        texts.append(field->text());
    return texts;
}

void StbLinkWindow::show(const StbLink::Outcome &outcome)
{
    for (const StbLink::Message &message : outcome.messages) {
        QString text = GetLang(message.english) + message.plain;
        if (!message.english2.isEmpty())
            text += GetLang(message.english2);
        PlainMessageBox(this, text, QMessageBox::Ok,
            message.kind == StbLink::Message::Error ? QMessageBox::Critical : QMessageBox::Information);
    }
    // accept() here, while the Close button uses reject(), so a caller can tell a closing outcome
    // from a dismissal.
    if (outcome.close)
        accept();
}
