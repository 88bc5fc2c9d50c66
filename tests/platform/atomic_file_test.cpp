// Saves replace a file whole or not at all.
#include "platform/AtomicFile.h"
#include "platform/Profile.h"
#include "support/LogDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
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
    EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
}

// What is no regular file, or is too large, is refused before a byte is read:
// a FIFO without a writer, a device that never ends, a huge sparse file. Run
// in a child bounded by a wait, so that a hang fails instead of holding the test.
TEST(AtomicFile, ReadsAreRefusedBeforeReadingWhatIsNoFileOrTooLarge)
{
    CTempDir dir;
    const std::string fifo = dir.Path() + "pipe.fpt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string sparse = dir.Path() + "huge.fpt";
    {
        const int fd = ::open(sparse.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t{5} << 30), 0); // 5 GiB of nothing
        ::close(fd);
    }
    const std::string link = dir.Path() + "link.fpt";
    ASSERT_EQ(::symlink(fifo.c_str(), link.c_str()), 0);
    struct Case {
        std::string path;
        int err;
        const char* says;
    } cases[] = {
        {fifo, EINVAL, "not a regular file"},        {link, EINVAL, "not a regular file"},
        {"/dev/zero", EINVAL, "not a regular file"}, {sparse, EFBIG, "larger than"},
        {dir.Path(), EISDIR, "is a folder"},         {dir.Path() + "none", ENOENT, "does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            std::string text, error;
            const bool read = ReadWholeFile(c.path, 4u << 20, text, &error);
            const int err = errno;
            CProfile profile;
            const bool loaded = profile.Load(c.path);
            const std::string report = std::to_string(read) + std::to_string(loaded) + " " + std::to_string(err) + " " +
                                       error + "|" + profile.LastError();
            (void)!::write(pipeFds[1], report.data(), report.size());
            ::_exit(0);
        }
        ::close(pipeFds[1]);
        pollfd wait{pipeFds[0], POLLIN, 0};
        const int ready = ::poll(&wait, 1, 20'000);
        std::string report;
        if (ready > 0) {
            char buffer[1024];
            ssize_t n;
            while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
                report.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(pipeFds[0]);
        if (ready <= 0)
            ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_GT(ready, 0) << "the read did not return";
        EXPECT_EQ(report.substr(0, 2), "00") << report;
        EXPECT_NE(report.find(" " + std::to_string(c.err) + " "), std::string::npos) << report;
        EXPECT_NE(report.find(c.says), std::string::npos) << report;
        EXPECT_NE(report.find(c.says, report.find('|')), std::string::npos) << "the profile says why: " << report;
    }
}

// Saving through a link whose file does not exist yet creates that file; the
// link stays a link.
TEST(AtomicFile, SavingThroughADanglingLinkWritesItsTarget)
{
    CTempDir dir;
    for (const bool relative : {false, true}) {
        SCOPED_TRACE(relative ? "relative link" : "absolute link");
        const std::string target = dir.Path() + (relative ? "rel.fpt" : "abs.fpt");
        const std::string link = dir.Path() + (relative ? "rel-link.fpt" : "abs-link.fpt");
        ASSERT_EQ(::symlink(relative ? "rel.fpt" : target.c_str(), link.c_str()), 0);
        std::string error;
        ASSERT_TRUE(WriteFileAtomically(link, "[Info]\n", &error)) << error;
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_EQ(ReadWholeFile(target), "[Info]\n");
    }
}
