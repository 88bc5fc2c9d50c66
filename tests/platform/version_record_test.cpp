/*
 * Checks that a program's version record is read straight from its file without running it: the
 * test program's own record matches the project version. A script, a missing path and /bin/sh all
 * read as 0.0.0.0.
 */
#include "platform/ProgramFolder.h"
#include "platform/VersionRecord.h"
#include "support/LogDir.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace tavo;

TEST(VersionRecord, ReadsTheRecordOfAnExecutableWithoutRunningIt)
{
    ProductVersion v = ReadVersionRecord(ProgramPath());
    EXPECT_EQ(FormatVersion(v), TAVO_TEST_PROJECT_VERSION);
}

TEST(VersionRecord, FilesWithoutARecordReadAsZero)
{
    tavo::test::CTempDir dir;
    std::ofstream(dir.Path() + "script.sh") << "#!/bin/sh\necho hi\n";
    for (const std::string& path : {dir.Path() + "script.sh", dir.Path() + "missing", std::string("/bin/sh")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(FormatVersion(ReadVersionRecord(path)), "0.0.0.0");
    }
}
