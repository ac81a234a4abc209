#pragma once

#include "AdvertBrowser.h"

#include <QString>
#include <memory>

class QLibrary;
class QWidget;

// Stands in for the web advertisement browser until a page must be shown,
// then loads the browser module (QtWebEngine) and hands everything to it.
// Starting the client therefore costs nothing of the browser engine.
class LazyAdvertBrowser final : public AdvertBrowser
{
public:
    LazyAdvertBrowser(QWidget *panel, QString blankAddress, QString modulePath);
    ~LazyAdvertBrowser() override;

    void open(const QString &address) override;
    void showBlank() override;
    bool loaded() const { return m_browser != nullptr; }

private:
    AdvertBrowser *browser();

    QWidget *m_panel;
    QString m_blankAddress;
    QString m_modulePath;
    std::unique_ptr<QLibrary> m_library;
    AdvertBrowser *m_browser = nullptr; // owned by the panel's object tree
    bool m_failed = false;
};
