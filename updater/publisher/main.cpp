// novaro-publish: the publisher's side of signed installers.
#include "updater/InstallerSignature.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Exit code 2 marks a usage error, kept apart from 1 for a failed operation.
int Usage()
{
    std::cerr << "usage:\n"
                 "  novaro-publish keygen SECRET_KEY_FILE        make a key pair; prints the public key\n"
                 "  novaro-publish public SECRET_KEY_FILE        prints the public key of a secret key\n"
                 "  novaro-publish sign SECRET_KEY_FILE FILE VERSION\n"
                 "                                               prints the signature of installer FILE offered\n"
                 "                                               as VERSION (covers its name, version, size, hash)\n"
                 "  novaro-publish verify PUBLIC_KEY FILE VERSION SIGNATURE\n";
    return 2;
}

bool ReadSecret(const std::string& path, std::string& out)
{
    // The file is read whole, including the newline that KeyGen writes after the key, and the text
    // is passed on unchanged.
    std::ifstream f(path);
    if (!f) {
        std::cerr << "novaro-publish: cannot read " << path << "\n";
        return false;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    out = ss.str();
    return true;
}

int KeyGen(const std::string& path)
{
    // Never overwrite a key: a lost secret key means no more updates.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // O_EXCL makes an existing file fail here and O_NOFOLLOW refuses a symlink at the path; mode
    // 0600 keeps the secret to its owner.
    if (fd < 0) {
        std::cerr << "novaro-publish: cannot create " << path << ": " << std::strerror(errno) << "\n";
        return 1;
    }
    tavo::CSigningKeyPair pair = tavo::GenerateSigningKeyPair();
    std::string line = pair.secretKey + "\n";
    bool ok = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    // close runs even after a failed write, and its own error counts too, since written data can
    // still be lost at close.
    ok = close(fd) == 0 && ok;
    if (!ok) {
        std::cerr << "novaro-publish: cannot write " << path << "\n";
        // A partly written key file is removed so that a later keygen can create it again.
        unlink(path.c_str());
        return 1;
    }
    // Only the public key goes to stdout; the secret stays in the file.
    std::cout << pair.publicKey << "\n";
    return 0;
}

int Public(const std::string& secretPath)
{
    std::string secret;
    if (!ReadSecret(secretPath, secret))
        return 1;
    auto pk = tavo::PublicKeyOfSecret(secret);
    if (!pk) {
        std::cerr << "novaro-publish: " << secretPath << " holds no secret key\n";
        return 1;
    }
    std::cout << *pk << "\n";
    return 0;
}

// The installer's name is the file's own name: the last segment of its URL.
std::string NameOf(const std::string& file)
{
    // NameOf("dist/app-1.2.run") gives "app-1.2.run". The signature covers this name, so it must
    // match the last segment of the download URL.
    const auto slash = file.rfind('/');
    return slash == std::string::npos ? file : file.substr(slash + 1);
}

int Sign(const std::string& secretPath, const std::string& file, const std::string& version)
{
    std::string secret;
    if (!ReadSecret(secretPath, secret))
        return 1;
    auto sig = tavo::SignInstaller(file, NameOf(file), version, secret);
    if (!sig) {
        std::cerr << "novaro-publish: cannot sign " << file << " with " << secretPath << "\n";
        return 1;
    }
    std::cout << *sig << "\n";
    return 0;
}

int Verify(const std::string& publicKey, const std::string& file, const std::string& version,
           const std::string& signature)
{
    // FileSizeAndHash supplies the size that VerifyInstaller takes, and a file that cannot be read
    // is reported the same way as a bad signature.
    const auto sizeAndHash = tavo::FileSizeAndHash(file);
    if (!sizeAndHash ||
        !tavo::VerifyInstaller(file, NameOf(file), version, sizeAndHash->first, signature, publicKey)) {
        std::cerr << "novaro-publish: signature does not match\n";
        return 1;
    }
    std::cout << "good signature\n";
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    std::string cmd = argv[1];
    // Each command needs its exact argument count; anything else prints the usage text and exits
    // with 2.
    if (cmd == "keygen" && argc == 3)
        return KeyGen(argv[2]);
    if (cmd == "public" && argc == 3)
        return Public(argv[2]);
    if (cmd == "sign" && argc == 5)
        return Sign(argv[2], argv[3], argv[4]);
    if (cmd == "verify" && argc == 6)
        return Verify(argv[2], argv[3], argv[4], argv[5]);
    return Usage();
}
