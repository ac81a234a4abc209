/*
 * Shows a green-on-black label naming the most-viewed channel, asked for once a minute. start()
 * asks at once and starts the timer; each refresh() passes the ask function a callback that turns
 * the answer into text through GuidePages::mostViewedText.
 */
#include "MostViewedLine.h"

#include "app/Catalogue.h"
#include "GuidePages.h"

#include <QLabel>
#include <QPointer>

namespace {
constexpr int kRefreshMs = 60000;
} // namespace

MostViewedLine::MostViewedLine(QWidget *window, Ask ask, std::function<QString()> network, bool zelcomEdition)
    : m_label(new QLabel(GetLang(QStringLiteral("Most viewed channel right now:")), window)),
      m_ask(std::move(ask)),
      m_network(std::move(network)),
      m_zelcom(zelcomEdition)
{
    m_label->setObjectName(QStringLiteral("mostViewed"));
    m_label->setTextFormat(Qt::PlainText); // the channel name comes from the server
    QPalette colours = m_label->palette();
    colours.setColor(QPalette::WindowText, QColor(0x00, 0xff, 0x00));
    colours.setColor(QPalette::Window, Qt::black);
    m_label->setPalette(colours);
    m_label->setAutoFillBackground(true);
    m_label->setContentsMargins(4, 1, 4, 1);
    m_timer.setInterval(kRefreshMs);
    connect(&m_timer, &QTimer::timeout, this, &MostViewedLine::refresh);
}

void MostViewedLine::start()
{
    // Asks now instead of waiting the first minute; a second start() asks again but leaves the
    // running timer alone.
    refresh();
    if (!m_timer.isActive())
        m_timer.start();
}

void MostViewedLine::refresh()
{
    // At most one question is pending: a tick before the answer arrives is skipped.
    if (m_asking)
        return;
    m_asking = true;
    // The answer may come after this object is gone; the QPointer is then null.
    m_ask([this, alive = QPointer<MostViewedLine>(this)](bool ok, const QString &answer) {
        if (!alive)
            return;
        m_asking = false;
        m_label->setText(GuidePages::mostViewedText(ok, answer.trimmed(), m_network(), m_zelcom));
    });
}
