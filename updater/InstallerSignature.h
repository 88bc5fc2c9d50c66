#pragma once
#include <optional>
#include <string>

namespace tavo {

// Ed25519 signatures of installer files (the pre-hashed form, so a file of
// any size is read in pieces). Keys and signatures travel as standard base64.

// The public key Novaro trusts, fixed at build time.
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
// True when the text decodes to a signature-sized value.
bool IsWellFormedSignature(const std::string& signatureBase64);

} // namespace tavo
