/*
 * Signs and verifies files with Ed25519 through libsodium, carrying keys and signatures as
 * standard base64. Most entry points first make sure libsodium has been initialised once through
 * SodiumReady. There are two schemes. SignFile and VerifyFileSignature stream the whole file into
 * libsodium's pre-hashed signing state. SignInstaller and VerifyInstaller instead hash the file
 * with SHA-512 and sign a short text statement that also binds the file name, version and size.
 */
#include "updater/InstallerSignature.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sodium.h>
#include <unistd.h>
#include <vector>

#ifndef NOVARO_PUBLIC_KEY
#error "NOVARO_PUBLIC_KEY must be set by the build"
#endif

namespace tavo {

namespace {

bool SodiumReady()
{
    // call_once makes concurrent first callers wait for a single sodium_init. A failed init is
    // remembered, so every later call reports false without trying again.
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = sodium_init() >= 0; });
    return ok;
}

std::optional<std::vector<unsigned char>> Decode(const std::string& text, std::size_t expected)
{
    if (!SodiumReady())
        return std::nullopt;
    std::vector<unsigned char> out(expected + 1);
    std::size_t len = 0;
    const char* end = nullptr;
    // Spaces, tabs and line breaks are skipped. The text is rejected when decoding fails, when
    // decoding stops before the end of the text, or when the decoded length differs from expected;
    // for example, a 63-byte value offered as a 64-byte secret key fails.
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), " \t\r\n", &len, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size() || len != expected)
        return std::nullopt;
    out.resize(len);
    return out;
}

std::string Encode(const unsigned char* data, std::size_t size)
{
    // ENCODED_LEN counts the terminating NUL, so the string is built from the NUL-terminated
    // buffer; 32 bytes become 44 characters.
    std::vector<char> out(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL));
    sodium_bin2base64(out.data(), out.size(), data, size, sodium_base64_VARIANT_ORIGINAL);
    return std::string(out.data());
}

bool HashFileInto(const std::string& path, crypto_sign_state& state)
{
    // O_NOFOLLOW makes the open fail when the last component of the path is a symbolic link.
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::vector<unsigned char> buf(1 << 16);
    bool ok = true;
    // Reads in 64 KiB pieces until end of file and retries a read that a signal interrupted. Any
    // other read error makes the caller discard the state, even though it already holds the bytes
    // read so far.
    for (;;) {
        ssize_t n = read(fd, buf.data(), buf.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        crypto_sign_update(&state, buf.data(), static_cast<unsigned long long>(n));
    }
    close(fd);
    return ok;
}

} // namespace

// NOVARO_PUBLIC_KEY is a string macro the build must define; without it this file does not
// compile.
std::string BuiltInPublicKey()
{
    return NOVARO_PUBLIC_KEY;
}

CSigningKeyPair GenerateSigningKeyPair()
{
    SodiumReady();
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(pk, sk);
    CSigningKeyPair pair{Encode(pk, sizeof pk), Encode(sk, sizeof sk)};
    // Only the raw secret bytes are wiped; the base64 copy lives on in the returned pair.
    sodium_memzero(sk, sizeof sk);
    return pair;
}

std::optional<std::string> PublicKeyOfSecret(const std::string& secretKeyBase64)
{
    if (!SodiumReady())
        return std::nullopt;
    auto sk = Decode(secretKeyBase64, crypto_sign_SECRETKEYBYTES);
    if (!sk)
        return std::nullopt;
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    // An Ed25519 secret key in libsodium's layout carries its public key, so this copies the
    // public key out rather than computing it.
    crypto_sign_ed25519_sk_to_pk(pk, sk->data());
    sodium_memzero(sk->data(), sk->size());
    return Encode(pk, sizeof pk);
}

std::optional<std::string> SignFile(const std::string& path, const std::string& secretKeyBase64)
{
    if (!SodiumReady())
        return std::nullopt;
    auto sk = Decode(secretKeyBase64, crypto_sign_SECRETKEYBYTES);
    if (!sk)
        return std::nullopt;
    // The file goes through the same pre-hashed state that VerifyFileSignature uses. A signature
    // made here is therefore checked by that function, not by VerifyInstaller.
    crypto_sign_state state;
    crypto_sign_init(&state);
    std::optional<std::string> result;
    // When the file cannot be opened or read, result stays empty, but the decoded key is still
    // wiped below.
    if (HashFileInto(path, state)) {
        unsigned char sig[crypto_sign_BYTES];
        if (crypto_sign_final_create(&state, sig, nullptr, sk->data()) == 0)
            result = Encode(sig, sizeof sig);
    }
    sodium_memzero(sk->data(), sk->size());
    return result;
}

bool VerifyFileSignature(const std::string& path, const std::string& signatureBase64,
                         const std::string& publicKeyBase64)
{
    if (!SodiumReady())
        return false;
    auto sig = Decode(signatureBase64, crypto_sign_BYTES);
    auto pk = Decode(publicKeyBase64, crypto_sign_PUBLICKEYBYTES);
    if (!sig || !pk)
        return false;
    crypto_sign_state state;
    crypto_sign_init(&state);
    // A file that cannot be read counts as a mismatch.
    if (!HashFileInto(path, state))
        return false;
    return crypto_sign_final_verify(&state, sig->data(), pk->data()) == 0;
}

std::string InstallerStatement(const std::string& name, const std::string& version, std::uint64_t size,
                               const std::string& sha512Hex)
{
    // The field order and the trailing newline are part of what is signed. For name a.bin, version
    // 2.0, size 10 and a hash, the text is five newline-terminated lines starting with the format
    // tag.
    return "novaro-installer-1\nname=" + name + "\nversion=" + version + "\nsize=" + std::to_string(size) +
           "\nsha512=" + sha512Hex + "\n";
}

std::optional<std::pair<std::uint64_t, std::string>> FileSizeAndHash(const std::string& path)
{
    if (!SodiumReady())
        return std::nullopt;
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    crypto_hash_sha512_state state;
    crypto_hash_sha512_init(&state);
    std::vector<unsigned char> buf(1 << 16);
    std::uint64_t size = 0;
    bool ok = true;
    for (;;) {
        ssize_t n = read(fd, buf.data(), buf.size());
        if (n < 0 && errno == EINTR)
            continue;
        // End of file leaves ok true and a read error makes it false; both end the loop.
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        crypto_hash_sha512_update(&state, buf.data(), static_cast<unsigned long long>(n));
        // The size counts the bytes actually read, so the reported size and the hash always
        // describe the same bytes.
        size += static_cast<std::uint64_t>(n);
    }
    close(fd);
    if (!ok)
        return std::nullopt;
    unsigned char hash[crypto_hash_sha512_BYTES];
    crypto_hash_sha512_final(&state, hash);
    char hex[crypto_hash_sha512_BYTES * 2 + 1];
    // 64 hash bytes become 128 lower-case hex digits plus the NUL.
    sodium_bin2hex(hex, sizeof hex, hash, sizeof hash);
    return std::make_pair(size, std::string(hex));
}

std::optional<std::string> SignInstaller(const std::string& path, const std::string& name,
                                         const std::string& version, const std::string& secretKeyBase64)
{
    // The key and the file are both prepared before either one is checked, so a bad key still
    // causes the whole file to be read.
    auto sk = Decode(secretKeyBase64, crypto_sign_SECRETKEYBYTES);
    auto file = FileSizeAndHash(path);
    if (!sk || !file)
        return std::nullopt;
    const std::string statement = InstallerStatement(name, version, file->first, file->second);
    unsigned char sig[crypto_sign_BYTES];
    // Signs the statement text itself rather than the file, so the file's contents enter only
    // through its hash and size.
    const bool ok = crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(statement.data()),
                                         statement.size(), sk->data()) == 0;
    sodium_memzero(sk->data(), sk->size());
    return ok ? std::optional<std::string>(Encode(sig, sizeof sig)) : std::nullopt;
}

bool VerifyInstaller(const std::string& path, const std::string& name, const std::string& version,
                     std::uint64_t size, const std::string& signatureBase64, const std::string& publicKeyBase64)
{
    if (!SodiumReady())
        return false;
    auto sig = Decode(signatureBase64, crypto_sign_BYTES);
    auto pk = Decode(publicKeyBase64, crypto_sign_PUBLICKEYBYTES);
    if (!sig || !pk)
        return false;
    auto file = FileSizeAndHash(path);
    // A file of the wrong length is rejected before any signature check. The statement then uses
    // the expected size, which at this point equals the measured one.
    if (!file || file->first != size)
        return false;
    const std::string statement = InstallerStatement(name, version, size, file->second);
    return crypto_sign_verify_detached(sig->data(), reinterpret_cast<const unsigned char*>(statement.data()),
                                       statement.size(), pk->data()) == 0;
}

bool IsWellFormedSignature(const std::string& signatureBase64)
{
    // Checks only the shape: any text that decodes to crypto_sign_BYTES bytes passes, whoever
    // signed it.
    return Decode(signatureBase64, crypto_sign_BYTES).has_value();
}

} // namespace tavo
