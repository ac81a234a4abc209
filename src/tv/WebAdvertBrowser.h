#pragma once

#include "AdvertBrowser.h"

#include <QObject>

class AdvertWebView;
class QWidget;

// Advertisement pages in a QtWebEngine view inside the main window's
// advertisement panel. The engine is heavy, so the view is made only when
// the first page is opened. Advertisement pages show without scroll bars;
// the guide and the now-on page keep theirs.
class WebAdvertBrowser final : public QObject, public AdvertBrowser
{
    Q_OBJECT
public:
    WebAdvertBrowser(QWidget *panel, QString blankAddress);

    void open(const QString &address) override;
    void showBlank() override;
    void openPage(const QString &address) override;
    void setNewWindowHandler(std::function<void(const QString &address)> handler) override;
    bool created() const { return m_view != nullptr; }

private:
    AdvertWebView *view();

    QWidget *m_panel;
    QString m_blankAddress;
    AdvertWebView *m_view = nullptr;
    bool m_advertisement = true; // the page being loaded hides its scroll bars
    std::function<void(const QString &)> m_newWindow;
};
