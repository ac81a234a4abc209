/*
 * Shows the plain text a server returns for the mobile streams, read-only, with a Refresh button.
 * The query itself is the Fetch callback given at construction; open stores the server's base
 * address that every later Refresh passes to it.
 */
#include "MobileStreamsWindow.h"

#include "app/Catalogue.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Qt::Window makes it a separate top-level window with its own frame buttons.
MobileStreamsWindow::MobileStreamsWindow(Fetch fetch, QWidget *parent)
    : QDialog(parent, Qt::Window),
      m_fetch(std::move(fetch)),
      m_text(new QPlainTextEdit(this)),
      m_refresh(new QPushButton(this))
{
    setObjectName(QStringLiteral("TForm42"));
    m_text->setObjectName(QStringLiteral("streams"));
    m_text->setReadOnly(true);
    connect(m_refresh, &QPushButton::clicked, this, &MobileStreamsWindow::Refresh);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_refresh, 0, Qt::AlignLeft);
    resize(560, 420);
    ChangeLanguage();
}

void MobileStreamsWindow::ChangeLanguage()
{
    setWindowTitle(GetLang(QStringLiteral("Mobile Streams")));
    m_text->setAccessibleName(GetLang(QStringLiteral("Mobile Streams")));
    m_refresh->setText(GetLang(QStringLiteral("Refresh")));
}

void MobileStreamsWindow::open(const QString &baseAddress)
{
    m_baseAddress = baseAddress;
    // Raised and activated so a window already open behind others comes to the front before it is
    // filled.
    show();
    raise();
    activateWindow();
    Refresh();
}

void MobileStreamsWindow::Refresh()
{
    QString text;
    // With no Fetch set, or when it returns false, the text is replaced by the translated error
    // message; the old text is not kept.
    if (m_fetch && m_fetch(m_baseAddress, &text))
        m_text->setPlainText(text);
    else
        m_text->setPlainText(GetLang(QStringLiteral("communication error...")));
}

QString MobileStreamsWindow::text() const
{
    return m_text->toPlainText();
}
