/*
 * Builds the fixed-size status window and shows one translated line in it, centred on the window
 * given at construction, either until it is hidden or for a set time.
 */
#include "StatusWindow.h"

#include "Catalogue.h"
#include "Delay.h"

#include <QHBoxLayout>
#include <QLabel>

StatusWindow::StatusWindow(QWidget *centreOn)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint),
      m_centreOn(centreOn), m_label(new QLabel(this))
{
    setObjectName(QStringLiteral("StatusWindow"));
    setFixedSize(320, 48);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
    setAutoFillBackground(true);
    QFont bold = m_label->font();
    bold.setBold(true);
    m_label->setFont(bold);
    m_label->setAlignment(Qt::AlignCenter);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_label);
}

void StatusWindow::showText(const QString &englishText)
{
    m_label->setText(GetLang(englishText));
    if (m_centreOn)
        move(m_centreOn->frameGeometry().center() - rect().center());
    show();
    raise();
}

void StatusWindow::showFor(const QString &englishText, int milliseconds)
{
    showText(englishText);
    Delay(milliseconds);
    hide();
}

QString StatusWindow::text() const
{
    return m_label->text();
}
