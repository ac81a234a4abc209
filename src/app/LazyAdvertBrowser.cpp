/*
 * Defers loading the browser module until a page must be shown. browser() resolves the module's
 * factory, creates the browser once and caches it, or records a failure so later calls return null
 * without retrying. open() accepts only http and https addresses, logs them and forwards them.
 * showBlank() acts only on a browser that is already loaded.
 */
#include "LazyAdvertBrowser.h"

#include "DiagnosticLog.h"

#include <QLibrary>
#include <QUrl>

LazyAdvertBrowser::LazyAdvertBrowser(QWidget *panel, QString blankAddress, QString modulePath)
    : m_panel(panel), m_blankAddress(std::move(blankAddress)), m_modulePath(std::move(modulePath))
{
}

LazyAdvertBrowser::~LazyAdvertBrowser()
{
    // The browser is a QObject parented nowhere; delete it while its code is still mapped.
    delete dynamic_cast<QObject *>(m_browser);
}

AdvertBrowser *LazyAdvertBrowser::browser()
{
    // Later calls return the cached browser, or null after a failed load, so a missing module is
    // tried and logged only once.
    if (m_browser || m_failed)
        return m_browser;
    m_library = std::make_unique<QLibrary>(m_modulePath);
    using Factory = AdvertBrowser *(*)(QWidget *, const QString &);
    auto create = reinterpret_cast<Factory>(m_library->resolve("ktvCreateAdvertBrowser"));
    // A module that fails to load and one that lacks the symbol both leave create null and end up
    // here.
    if (!create) {
        m_failed = true;
        DiagnosticLog::write(QStringLiteral("advert"), QStringLiteral("no browser: ") + m_library->errorString());
        return nullptr;
    }
    m_browser = create(m_panel, m_blankAddress);
    return m_browser;
}

void LazyAdvertBrowser::open(const QString &address)
{
    // Only web pages: an address from the server must not open local files.
    const QUrl url(address);
    // A scheme check on the parsed URL, so a file: or scheme-less address is refused before the
    // module is ever loaded.
    if (url.scheme() != u"http" && url.scheme() != u"https") {
        DiagnosticLog::write(QStringLiteral("advert"), QStringLiteral("refused address ") + address);
        return;
    }
    DiagnosticLog::write(QStringLiteral("advert"), address);
    // If loading fails, the address is still logged but nothing is shown.
    if (AdvertBrowser *b = browser())
        b->open(address);
}

void LazyAdvertBrowser::showBlank()
{
    // Never loads the module: until a page has been opened there is nothing to blank.
    if (m_browser)
        m_browser->showBlank();
}
