#pragma once

#include <QWebEngineView>
#include <functional>

// The browser panel's view. A page's request for a new window (a link with a
// target, window.open) creates no window: the request goes to a hidden second
// view, which cancels the navigation and hands its address to the new-window
// handler.
class AdvertWebView final : public QWebEngineView
{
    Q_OBJECT
public:
    explicit AdvertWebView(QWidget *parent);

    std::function<void(const QString &address)> newWindowHandler;
    QWebEngineView *secondView() const { return m_second; }

protected:
    QWebEngineView *createWindow(QWebEnginePage::WebWindowType type) override;

private:
    QWebEngineView *m_second = nullptr;
};
