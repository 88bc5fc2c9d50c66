// Saves replace a file whole or not at all.
#include "platform/AtomicFile.h"
#include "platform/Profile.h"
#include "support/LogDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tavo;
using namespace tavo::test;

namespace {

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Runs fn in a child whose files may not grow beyond `limit` bytes (a full
// disk as far as the writer can tell); its exit code is 0 when fn returned true.
int InChildWithFileLimit(rlim_t limit, const std::function<bool()>& fn)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN); // a write past the limit then fails with EFBIG
        const rlimit rl{limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &rl) != 0)
            ::_exit(3);
        ::_exit(fn() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

std::size_t FilesIn(const std::string& folder)
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder))
        ++n;
    return n;
}

} // namespace

TEST(AtomicFile, AWriteThatDoesNotFitKeepsTheOldFileAndFails)
{
    CTempDir dir;
    const std::string file = dir.Path() + "table.txt";
    const std::string old = "[Info]\nModel=old\n";
    WriteFile(file, old);
    const std::string big(8192, 'x');

    EXPECT_EQ(InChildWithFileLimit(4096, [&] {
                  std::string e;
                  const bool ok = WriteFileAtomically(file, big, &e);
                  return !ok && e.find("cannot write " + file) == 0;
              }),
              0)
        << "the write fails and says where";
    EXPECT_EQ(ReadWholeFile(file), old);
    EXPECT_EQ(FilesIn(dir.Path()), 1u) << "no temporary file is left";

    // A profile saved into a full disk reports it and leaves the file.
    EXPECT_EQ(InChildWithFileLimit(4096, [&] {
                  CProfile p;
                  p.Load(file);
                  p.SetString("PosTable", "0", big);
                  return !p.Save() && !p.LastError().empty();
              }),
              0);
    EXPECT_EQ(ReadWholeFile(file), old);

    // Within the limit the same call replaces the file.
    EXPECT_EQ(InChildWithFileLimit(16384, [&] { return WriteFileAtomically(file, big); }), 0);
    EXPECT_EQ(ReadWholeFile(file), big);
}

TEST(AtomicFile, OnlyARegularFileInAnExistingFolderIsReplaced)
{
    CTempDir dir;
    std::string error;
    EXPECT_FALSE(WriteFileAtomically("/dev/full", "x\n", &error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    struct stat st {};
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    EXPECT_FALSE(WriteFileAtomically(dir.Path() + "no-such-folder/x.fpt", "x\n", &error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;

    // Through a link the file it names is replaced, its permissions kept.
    const std::string real = dir.Path() + "real.ini";
    WriteFile(real, "old\n");
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    ASSERT_EQ(::symlink(real.c_str(), (dir.Path() + "link.ini").c_str()), 0);
    ASSERT_TRUE(WriteFileAtomically(dir.Path() + "link.ini", "new\n", &error)) << error;
    EXPECT_EQ(ReadWholeFile(real), "new\n");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Path() + "link.ini"));
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(AtomicFile, AWholeFileIsReadUpToItsLimit)
{
    CTempDir dir;
    const std::string file = dir.Path() + "f.fpt";
    WriteFile(file, std::string(100, 'a'));
    std::string text, error;
    EXPECT_TRUE(ReadWholeFile(file, 100, text, &error));
    EXPECT_EQ(text.size(), 100u);
    EXPECT_FALSE(ReadWholeFile(file, 99, text, &error));
    EXPECT_TRUE(text.empty());
    EXPECT_FALSE(ReadWholeFile(dir.Path() + "none", 100, text, &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}
