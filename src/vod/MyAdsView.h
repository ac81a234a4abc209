#pragma once

#include "AdRequest.h"

#include <QStringList>

// What the ads controller needs of the main window's My Ads page.
class MyAdsView {
public:
    virtual ~MyAdsView() = default;
    // The list, one line per ad (or the server's "no active ads" line).
    virtual void setAdLines(const QStringList &lines) = 0;
    // The four labels of the selected ad, shown as plain text.
    virtual void setDetails(const AdRequest::Details &details) = 0;
    // An information box with the translated text.
    virtual void showPageInformation(const QString &englishText) = 0;
};
