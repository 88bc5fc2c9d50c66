#pragma once
#include <cstdint>
#include <optional>
#include <utility>
#include <string>

namespace tavo {

// Ed25519 signatures of installer files (the pre-hashed form, so a file of
// any size is read in pieces). Keys and signatures travel as standard base64.

// The public key Novaro trusts, fixed at build time; empty when the build was
// not given one, and then no installer is ever run.
std::string BuiltInPublicKey();

struct CSigningKeyPair {
    std::string publicKey; // base64 of 32 bytes
    std::string secretKey; // base64 of 64 bytes
};

CSigningKeyPair GenerateSigningKeyPair();
// The public half of a secret key; nullopt when it is not a secret key.
std::optional<std::string> PublicKeyOfSecret(const std::string& secretKeyBase64);
// Base64 signature of the file; nullopt when the key or the file is unusable.
std::optional<std::string> SignFile(const std::string& path, const std::string& secretKeyBase64);
// True only when the signature decodes, the key decodes, and the signature
// matches the file's contents. Whitespace in base64 texts is ignored.
bool VerifyFileSignature(const std::string& path, const std::string& signatureBase64,
                         const std::string& publicKeyBase64);
// What the publisher signs for one installer: its file name, the version the
// manifest offers, its size in bytes and its SHA-512, one "key=value" per line.
// Signing the version stops an old signed installer from being offered as new.
std::string InstallerStatement(const std::string& name, const std::string& version, std::uint64_t size,
                               const std::string& sha512Hex);
// Size and SHA-512 (lower-case hex) of a file; nullopt when it cannot be read.
std::optional<std::pair<std::uint64_t, std::string>> FileSizeAndHash(const std::string& path);
// Base64 signature of the installer's statement; nullopt when the key or the
// file is unusable.
std::optional<std::string> SignInstaller(const std::string& path, const std::string& name,
                                         const std::string& version, const std::string& secretKeyBase64);
// True only when the file has `size` bytes and the signature matches the
// statement of this name, version, size and the file's hash.
bool VerifyInstaller(const std::string& path, const std::string& name, const std::string& version,
                     std::uint64_t size, const std::string& signatureBase64, const std::string& publicKeyBase64);

// True when the text decodes to a signature-sized value.
bool IsWellFormedSignature(const std::string& signatureBase64);

} // namespace tavo
