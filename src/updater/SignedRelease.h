#pragma once

#include <string>

// A downloaded client as its signature file (the download's address +
// ".sig") describes it: the version, the SHA-256 of the program, and the
// release key's Ed25519 signature over both together. A signature over the
// program alone would let an old signed build be served as a new one. Plain
// C++: the updater links no Qt, and the client and the updater read the same
// file.
struct SignedRelease {
    std::string version; // dotted whole numbers, "1.91"
    std::string sha256; // 64 lowercase hex digits
    std::string signature; // base64 of 64 bytes

    // "version=", "sha256=" and "signature=" lines, LF or CRLF, in any order.
    // False when one is missing or malformed.
    static bool parse(const std::string &text, SignedRelease &out);
    // The file as parse() reads it.
    std::string text() const;
    // The bytes the release key signs.
    std::string statement() const;

    // True when `version` is later than `than`, both dotted whole numbers
    // compared part by part ("1.90" < "1.91" < "2.0"); false when either is
    // not a version.
    static bool isNewer(const std::string &version, const std::string &than);
};
