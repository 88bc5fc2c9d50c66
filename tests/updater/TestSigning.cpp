/*
 * Loads the test key pair from the fixtures folder and writes files with chosen permission bits.
 * TestPublicKey gives an empty string when no public key can be derived.
 */
#include "updater/TestSigning.h"

#include "support/LogDir.h"
#include "updater/InstallerSignature.h"

#include <fstream>
#include <sys/stat.h>

namespace tavo::test {

std::string TestSecretKey()
{
    return ReadWholeFile(NOVARO_TEST_FIXTURES "/novaro_test_signing_key.secret");
}

std::string TestPublicKey()
{
    return PublicKeyOfSecret(TestSecretKey()).value_or("");
}

bool WriteTestFile(const std::string& path, const std::string& content, unsigned mode)
{
    {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        if (!f.write(content.data(), static_cast<std::streamsize>(content.size())))
            return false;
    }
    // The stream was closed at the end of its block, so the data is written before the mode
    // changes.
    return chmod(path.c_str(), mode) == 0;
}

} // namespace tavo::test
