#include "AdvertWebView.h"

#include <QWebEnginePage>

namespace {

// The hidden view's page: the first address a new window would load is
// reported and not loaded, so the page behind the link is never fetched here.
class CapturePage final : public QWebEnginePage {
public:
    CapturePage(QObject *parent, std::function<void(const QUrl &)> captured)
        : QWebEnginePage(parent), m_captured(std::move(captured))
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        Q_UNUSED(type)
        if (!isMainFrame || url.isEmpty() || url.toString() == u"about:blank")
            return true;
        m_captured(url);
        return false;
    }

private:
    std::function<void(const QUrl &)> m_captured;
};

} // namespace

AdvertWebView::AdvertWebView(QWidget *parent) : QWebEngineView(parent)
{
}

QWebEngineView *AdvertWebView::createWindow(QWebEnginePage::WebWindowType type)
{
    Q_UNUSED(type)
    if (!m_second) {
        m_second = new QWebEngineView(this);
        m_second->hide();
        const auto report = [this](const QUrl &url) {
            if (newWindowHandler)
                newWindowHandler(url.toString());
        };
        m_second->setPage(new CapturePage(m_second, report));
        // A navigation the page did not ask about (a window opened with its
        // address already set) still shows as a new address.
        connect(m_second, &QWebEngineView::urlChanged, this, [this, report](const QUrl &url) {
            if (url.isEmpty() || url.toString() == u"about:blank")
                return;
            report(url);
            // The page is not kept: the next request starts from a blank view.
            m_second->setUrl(QUrl(QStringLiteral("about:blank")));
        });
    }
    return m_second;
}
