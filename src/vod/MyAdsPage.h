#pragma once

#include "MyAdsView.h"

#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;

// The My Ads page of the main window: the account's ads, "Refresh",
// "Add New", "View" and the selected ad's valid-until date, message, link and
// views. It shows and forwards; the ads are AdsController's.
class MyAdsPage : public QWidget, public MyAdsView {
    Q_OBJECT
public:
    explicit MyAdsPage(QWidget *parent = nullptr);

    void ChangeLanguage();
    QListWidget *adList() const { return m_list; }
    QString selectedLine() const;

    // MyAdsView
    void setAdLines(const QStringList &lines) override;
    void setDetails(const AdRequest::Details &details) override;
    void showPageInformation(const QString &englishText) override;

Q_SIGNALS:
    void shown();
    void refreshClicked();
    void addNewClicked();
    void viewClicked(const QString &line);
    void adSelected(const QString &line);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showDetails();

    QLabel *m_listLabel;
    QListWidget *m_list;
    QPushButton *m_refresh;
    QPushButton *m_addNew;
    QPushButton *m_view;
    QLabel *m_validUntil;
    QLabel *m_message;
    QLabel *m_link;
    QLabel *m_views;
    AdRequest::Details m_details;
};
