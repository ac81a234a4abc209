#pragma once

#include "AdForm.h"
#include "AdPicture.h"

// What the ads controller needs of the New Ad window.
class NewAdView {
public:
    virtual ~NewAdView() = default;
    // Translates the window and shows it modally; it reports its showing
    // (the controller then asks for the price) and its buttons as signals.
    virtual void openNewAd() = 0;
    virtual AdForm::Fields fields() const = 0;
    // An accepted picture is entered in its field.
    virtual void setPicture(AdPicture::Kind kind, const QString &file) = 0;
    // The price in credits, or an empty text while it is unknown.
    virtual void setPrice(const QString &credits) = 0;
    virtual void setValidUntil(const QString &dateTime) = 0;
    // While the ad's files travel, only "Cancel" can be used.
    virtual void setBusy(bool busy) = 0;
    virtual void closeNewAd() = 0;
    // An information box: the translated English text, then `detail` as it is.
    virtual void showInformation(const QString &englishText, const QString &detail = {}) = 0;
};
