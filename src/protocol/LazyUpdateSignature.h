#pragma once

#include <QByteArray>
#include <QString>

// The signature check of downloaded clients, reached in the network module
// (see UpdateSignature), so the program itself links no crypto library.
namespace LazyUpdateSignature {

// `publicKeyBase64`: the release key as the settings file holds it.
bool verify(const QByteArray &data, const QByteArray &signature, const QString &publicKeyBase64,
            QString *error = nullptr);

} // namespace LazyUpdateSignature
