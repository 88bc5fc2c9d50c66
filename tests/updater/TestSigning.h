#pragma once
#include <string>

namespace tavo::test {

// The secret half of the test signing key (a fixture; never a release key).
std::string TestSecretKey();
// Its public half, derived from the secret.
std::string TestPublicKey();
// Writes a file with the given permission bits; false on failure.
bool WriteTestFile(const std::string& path, const std::string& content, unsigned mode = 0644);

} // namespace tavo::test
