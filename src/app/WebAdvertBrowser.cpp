/*
 * Shows advertisement pages in a web view that view() creates on first use inside the panel, and
 * hides the scroll bars after each load.
 */
#include "WebAdvertBrowser.h"

#include "DiagnosticLog.h"

#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

WebAdvertBrowser::WebAdvertBrowser(QWidget *panel, QString blankAddress)
    : m_panel(panel), m_blankAddress(std::move(blankAddress))
{
}

QWebEngineView *WebAdvertBrowser::view()
{
    if (!m_view) {
        m_view = new QWebEngineView(m_panel);
        // An existing layout on the panel is reused; otherwise a vertical one is made, and the
        // view fills it without margins.
        auto *layout = m_panel->layout() ? m_panel->layout() : new QVBoxLayout(m_panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_view);
        connect(m_view, &QWebEngineView::loadFinished, this, [this](bool) {
            m_view->page()->runJavaScript(QStringLiteral(
                "document.documentElement.style.overflow='hidden';"
                "if (document.body) document.body.style.overflow='hidden';"));
        });
    }
    return m_view;
}

void WebAdvertBrowser::open(const QString &address)
{
    // fromUserInput turns a bare host such as example.org into an http address and a local path
    // into a file address, which the check below refuses.
    const QUrl url = QUrl::fromUserInput(address);
    // Only web pages: an address from the server must not open local files.
    if (url.scheme() != u"http" && url.scheme() != u"https") {
        DiagnosticLog::write(QStringLiteral("advert"), QStringLiteral("refused address ") + address);
        return;
    }
    DiagnosticLog::write(QStringLiteral("advert"), address);
    view()->load(url);
}

void WebAdvertBrowser::showBlank()
{
    if (m_view)
        m_view->load(QUrl(m_blankAddress));
}
