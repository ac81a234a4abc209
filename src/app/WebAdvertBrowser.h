#pragma once

#include "AdvertBrowser.h"

#include <QObject>

class QWebEngineView;
class QWidget;

// Advertisement pages in a QtWebEngine view inside the main window's
// advertisement panel. The engine is heavy, so the view is made only when
// the first page is opened. Pages show without scroll bars.
class WebAdvertBrowser final : public QObject, public AdvertBrowser
{
    Q_OBJECT
public:
    WebAdvertBrowser(QWidget *panel, QString blankAddress);

    void open(const QString &address) override;
    void showBlank() override;
    bool created() const { return m_view != nullptr; }

private:
    QWebEngineView *view();

    QWidget *m_panel;
    QString m_blankAddress;
    QWebEngineView *m_view = nullptr;
};
