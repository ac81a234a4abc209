#pragma once

// What the client and the updater it carries agree on. Plain C++: the
// updater links no Qt.
namespace ReleaseInfo {

// The version of this build. An update must name a later one.
inline constexpr char kVersion[] = "1.90";
// The maker's release key (Ed25519, base64): the default of the setting
// "updatekey", which a network that signs its own updates replaces.
inline constexpr char kPublicKey[] = "ZQBgT7SAi5L5iv0vOip/V+ySo+g+8AWsKQRsW1a/cs4=";

} // namespace ReleaseInfo
