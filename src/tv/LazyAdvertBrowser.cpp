/*
 * Creates the real advertisement browser from its module on the first page request and forwards
 * open, openPage, showBlank and the new-window handler to it. A failed load is remembered, so
 * later requests neither try the module again nor show anything.
 */
#include "LazyAdvertBrowser.h"

#include "SharedGlContext.h"
#include "app/DiagnosticLog.h"
#include "app/ModuleLoader.h"

#include <QUrl>

LazyAdvertBrowser::LazyAdvertBrowser(QWidget *panel, QString blankAddress)
    : m_panel(panel), m_blankAddress(std::move(blankAddress))
{
}

LazyAdvertBrowser::~LazyAdvertBrowser() = default;

bool LazyAdvertBrowser::ensureBrowser(const QString &address)
{
    // Only web pages: an address from the server must not open local files.
    const QUrl url(address);
    // Checked before loading, so a refused address never loads the module.
    if (url.scheme() != u"http" && url.scheme() != u"https") {
        DiagnosticLog::write(QStringLiteral("advert"), QStringLiteral("refused address ") + address);
        return false;
    }
    // Each accepted address is logged, also when the browser already exists.
    DiagnosticLog::write(QStringLiteral("advert"), address);
    if (!m_browser && !m_failed) {
        // Before the engine's library is loaded: it checks for the shared
        // context as it is loaded and warns when there is none.
        ensureSharedGlContext();
        QString error;
        m_browser = createFromModule<AdvertBrowser, QWidget *, const QString &>(
            moduleFolder() + QStringLiteral("ktvweb.so"), "ktvCreateAdvertBrowser", &error, m_panel,
            m_blankAddress);
        if (!m_browser) {
            // Set once: every later call returns false without trying the module again.
            m_failed = true;
            DiagnosticLog::write(QStringLiteral("advert"), QStringLiteral("no browser: ") + error);
        } else if (m_newWindow) {
            // A handler given before the browser existed is handed on now; setNewWindowHandler
            // covers the later case.
            m_browser->setNewWindowHandler(m_newWindow);
        }
    }
    return m_browser != nullptr;
}

void LazyAdvertBrowser::open(const QString &address)
{
    if (ensureBrowser(address))
        m_browser->open(address);
}

void LazyAdvertBrowser::openPage(const QString &address)
{
    if (ensureBrowser(address))
        m_browser->openPage(address);
}

void LazyAdvertBrowser::setNewWindowHandler(std::function<void(const QString &address)> handler)
{
    m_newWindow = std::move(handler);
    if (m_browser)
        m_browser->setNewWindowHandler(m_newWindow);
}

void LazyAdvertBrowser::showBlank()
{
    // Before the first page there is no browser and nothing to blank.
    if (m_browser)
        m_browser->showBlank();
}
