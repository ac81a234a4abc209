#pragma once

#include <QString>

// What the education controller needs of the main window's EDU page.
class EduPageView {
public:
    virtual ~EduPageView() = default;
    // "Your points: 12", "Your reputation: 3", "Validation status: active" (translated).
    virtual void setStanding(const QString &points, const QString &reputation, const QString &status) = 0;
};
