#include "AdvertWebView.h"

AdvertWebView::AdvertWebView(QWidget *parent) : QWebEngineView(parent) {}

QWebEngineView *AdvertWebView::createWindow(QWebEnginePage::WebWindowType type)
{
    Q_UNUSED(type)
    if (!m_second) {
        m_second = new QWebEngineView(this);
        m_second->hide();
        connect(m_second, &QWebEngineView::urlChanged, this, [this](const QUrl &url) {
            if (url.isEmpty() || url.toString() == u"about:blank")
                return;
            if (newWindowHandler)
                newWindowHandler(url.toString());
            // The page is not kept: the next request starts from a blank view.
            m_second->setUrl(QUrl(QStringLiteral("about:blank")));
        });
    }
    return m_second;
}
