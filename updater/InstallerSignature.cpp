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
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = sodium_init() >= 0; });
    return ok;
}

std::optional<std::vector<unsigned char>> Decode(const std::string& text, std::size_t expected)
{
    std::vector<unsigned char> out(expected + 1);
    std::size_t len = 0;
    const char* end = nullptr;
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), " \t\r\n", &len, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size() || len != expected)
        return std::nullopt;
    out.resize(len);
    return out;
}

std::string Encode(const unsigned char* data, std::size_t size)
{
    std::vector<char> out(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL));
    sodium_bin2base64(out.data(), out.size(), data, size, sodium_base64_VARIANT_ORIGINAL);
    return std::string(out.data());
}

bool HashFileInto(const std::string& path, crypto_sign_state& state)
{
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::vector<unsigned char> buf(1 << 16);
    bool ok = true;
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
    crypto_sign_state state;
    crypto_sign_init(&state);
    std::optional<std::string> result;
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
    if (!HashFileInto(path, state))
        return false;
    return crypto_sign_final_verify(&state, sig->data(), pk->data()) == 0;
}

bool IsWellFormedSignature(const std::string& signatureBase64)
{
    return Decode(signatureBase64, crypto_sign_BYTES).has_value();
}

} // namespace tavo
