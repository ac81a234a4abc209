/*
 * Shows web pages in the advertisement panel, creating the QtWebEngine view on first use. `open`
 * and `showBlank` mark the load as an advertisement, and `openPage` clears that mark. When a load
 * finishes, an advertisement gets a script that turns off its scroll bars. The new-window handler
 * is stored here and handed to the view when the view exists.
 */
#include "WebAdvertBrowser.h"

#include "AdvertWebView.h"
#include "SharedGlContext.h"

#include <QApplication>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

WebAdvertBrowser::WebAdvertBrowser(QWidget *panel, QString blankAddress)
    : m_panel(panel), m_blankAddress(std::move(blankAddress))
{
}

AdvertWebView *WebAdvertBrowser::view()
{
    if (!m_view) {
        m_view = new AdvertWebView(m_panel);
        // The handler is copied when the view is made; `setNewWindowHandler` copies it again for a
        // view that already exists.
        m_view->newWindowHandler = m_newWindow;
        // An existing panel layout is reused, with margins cleared so the page fills the panel.
        auto *layout = m_panel->layout() ? m_panel->layout() : new QVBoxLayout(m_panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_view);
        connect(m_view, &QWebEngineView::loadFinished, this, [this](bool) {
            // The flag is read when the load finishes, so it follows the most recent `open` or
            // `openPage` call.
            if (!m_advertisement)
                return;
            m_view->page()->runJavaScript(
                QStringLiteral("document.documentElement.style.overflow='hidden';"
                               "if (document.body) document.body.style.overflow='hidden';"));
        });
    }
    return m_view;
}

void WebAdvertBrowser::open(const QString &address)
{
    m_advertisement = true;
    view()->load(QUrl(address));
}

void WebAdvertBrowser::openPage(const QString &address)
{
    m_advertisement = false;
    view()->load(QUrl(address));
}

void WebAdvertBrowser::setNewWindowHandler(std::function<void(const QString &address)> handler)
{
    m_newWindow = std::move(handler);
    if (m_view)
        m_view->newWindowHandler = m_newWindow;
}

void WebAdvertBrowser::showBlank()
{
    // Before any page has been opened, this does nothing rather than creating the engine just to
    // show a blank page.
    if (m_view) {
        m_advertisement = true;
        m_view->load(QUrl(m_blankAddress));
    }
}

// The engine lives in a module of its own, loaded on first use, so a client
// that shows no advertisement never maps it.
extern "C" Q_DECL_EXPORT AdvertBrowser *ktvCreateAdvertBrowser(QWidget *panel, const QString &blankAddress)
{
    ensureSharedGlContext(); // already made by the loader; kept for any other caller
    return new WebAdvertBrowser(panel, blankAddress);
}
