#pragma once

#include <QByteArray>

// Downloaded client programs are run, so each one must carry an Ed25519
// signature by the maker's release key. The check lives in the network module
// (libcurl already brings libcrypto with it); LazyUpdateSignature reaches it
// from the client.
namespace UpdateSignature {

// True when `signature` (64 bytes) is a valid Ed25519 signature of `data`
// by `publicKey` (32 raw bytes).
bool verify(const QByteArray &data, const QByteArray &signature, const QByteArray &publicKey);

} // namespace UpdateSignature
