// novaro-publish, run as a program.
#include "support/LogDir.h"
#include "support/Process.h"
#include "updater/InstallerSignature.h"
#include "updater/TestSigning.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tavo {
namespace {

std::string Trim(std::string s)
{
    // Strips only trailing newlines and carriage returns, so printed keys and signatures compare
    // as bare strings.
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

TEST(Publisher, KeyPairSignAndVerifyRoundTrip)
{
    test::CTempDir dir;
    const std::string secret = dir.Path() + "release.secret";
    auto gen = test::RunProgram("novaro-publish", {"keygen", secret});
    ASSERT_EQ(gen.exitCode, 0) << gen.err;
    const std::string pk = Trim(gen.out);
    struct stat st {};
    ASSERT_EQ(stat(secret.c_str(), &st), 0);
    // The secret key file must be readable and writable by its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // "public" must derive from the secret file the same key that keygen printed.
    auto pub = test::RunProgram("novaro-publish", {"public", secret});
    ASSERT_EQ(pub.exitCode, 0);
    EXPECT_EQ(Trim(pub.out), pk);

    const std::string installer = dir.Path() + "setup.sh";
    const std::string script = "#!/bin/sh\nexit 0\n";
    ASSERT_TRUE(test::WriteTestFile(installer, script, 0755));
    auto sign = test::RunProgram("novaro-publish", {"sign", secret, installer, "6.1.0.3"});
    ASSERT_EQ(sign.exitCode, 0) << sign.err;
    const std::string sig = Trim(sign.out);
    // What the tool writes is what Novaro accepts: this name, this version, this size.
    const std::uint64_t size = script.size();
    EXPECT_TRUE(VerifyInstaller(installer, "setup.sh", "6.1.0.3", size, sig, pk));
    EXPECT_FALSE(VerifyInstaller(installer, "setup.sh", "6.1.0.4", size, sig, pk)) << "another version";
    EXPECT_FALSE(VerifyInstaller(installer, "other.sh", "6.1.0.3", size, sig, pk)) << "another name";
    EXPECT_FALSE(VerifyInstaller(installer, "setup.sh", "6.1.0.3", size + 1, sig, pk)) << "another size";
    // The tool's own verify exits 0 on a match and 1 on a mismatch, here of the version.
    EXPECT_EQ(test::RunProgram("novaro-publish", {"verify", pk, installer, "6.1.0.3", sig}).exitCode, 0);
    EXPECT_EQ(test::RunProgram("novaro-publish", {"verify", pk, installer, "6.1.0.2", sig}).exitCode, 1);

    // Both scripts are 17 bytes, so this rejection rests on the content alone, not the size.
    ASSERT_TRUE(test::WriteTestFile(installer, "#!/bin/sh\nexit 1\n", 0755));
    EXPECT_EQ(test::RunProgram("novaro-publish", {"verify", pk, installer, "6.1.0.3", sig}).exitCode, 1);
    // A different valid public key must reject the signature too.
    EXPECT_EQ(
        test::RunProgram("novaro-publish", {"verify", test::TestPublicKey(), installer, "6.1.0.3", sig}).exitCode, 1);
}

TEST(Publisher, NeverOverwritesAKeyAndRefusesBadInput)
{
    test::CTempDir dir;
    const std::string secret = dir.Path() + "existing.secret";
    ASSERT_TRUE(test::WriteTestFile(secret, "precious\n", 0600));
    // keygen must refuse an existing path and leave its bytes as they were.
    auto gen = test::RunProgram("novaro-publish", {"keygen", secret});
    EXPECT_NE(gen.exitCode, 0);
    EXPECT_EQ(test::ReadWholeFile(secret), "precious\n");

    // Text that is not a key fails, as does a missing key file below.
    EXPECT_NE(test::RunProgram("novaro-publish", {"sign", secret, secret, "1.0"}).exitCode, 0);
    EXPECT_NE(test::RunProgram("novaro-publish", {"sign", dir.Path() + "none", secret, "1.0"}).exitCode, 0);
    // Exit code 2 marks a usage error: no command, or sign without installer and version.
    EXPECT_EQ(test::RunProgram("novaro-publish", {}).exitCode, 2);
    EXPECT_EQ(test::RunProgram("novaro-publish", {"sign", secret}).exitCode, 2);
}

} // namespace
} // namespace tavo
