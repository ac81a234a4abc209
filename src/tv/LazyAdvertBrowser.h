#pragma once

#include "AdvertBrowser.h"

#include <QString>
#include <memory>

class QWidget;

// Stands in for the web advertisement browser until a page must be shown,
// then loads the browser module (QtWebEngine) and hands everything to it.
// Starting the client therefore costs nothing of the browser engine.
class LazyAdvertBrowser final : public AdvertBrowser
{
public:
    LazyAdvertBrowser(QWidget *panel, QString blankAddress);
    ~LazyAdvertBrowser() override;

    void open(const QString &address) override;
    void showBlank() override;
    void openPage(const QString &address) override;
    void setNewWindowHandler(std::function<void(const QString &address)> handler) override;

private:
    QWidget *m_panel;
    QString m_blankAddress;
    std::unique_ptr<AdvertBrowser> m_browser;
    bool m_failed = false;
    std::function<void(const QString &)> m_newWindow;

    bool ensureBrowser(const QString &address);
};
