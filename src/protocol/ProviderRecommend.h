#pragma once

#include "SessionAnswers.h"

#include <QString>

// Picks the Internet service provider whose address prefixes share the
// longest leading part with the caller's address. Returns the provider's
// name when that part has at least 5 characters, else "@Random". A server on
// the local loopback address recommends nothing (an empty result).
namespace ProviderRecommend {

inline const QString kRandom = QStringLiteral("@Random");

QString recommend(const QString &serverBaseAddress, const ProviderAnswer &answer);

} // namespace ProviderRecommend
