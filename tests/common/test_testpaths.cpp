// The lookup of recorded test paths: the file beside the program, the environment's override, and the refusal of an unknown name.
#include "common/testpaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// The recorded value must name an existing file called testpaths.h, so the build has to have
// written this program's .paths file with a KALO_TEST_PATHS_HEADER line.
TEST(TestPaths, RecordedPathsAreReadFromTheFileBesideTheProgram)
{
    EXPECT_TRUE(std::filesystem::is_regular_file(kalotest::path("KALO_TEST_PATHS_HEADER")));
    EXPECT_EQ(std::filesystem::path(kalotest::path("KALO_TEST_PATHS_HEADER")).filename(), "testpaths.h");
}

TEST(TestPaths, TheEnvironmentOverridesARecordedPath)
{
    // The override is removed before any expectation runs, so the last lookup reads the file again
    // and must give a path other than "/elsewhere/testpaths.h".
    ASSERT_EQ(setenv("KALO_TEST_PATHS_HEADER", "/elsewhere/testpaths.h", 1), 0);
    const std::string overridden = kalotest::path("KALO_TEST_PATHS_HEADER");
    ASSERT_EQ(unsetenv("KALO_TEST_PATHS_HEADER"), 0);
    EXPECT_EQ(overridden, "/elsewhere/testpaths.h");
    EXPECT_NE(kalotest::path("KALO_TEST_PATHS_HEADER"), overridden);
}

TEST(TestPathsDeathTest, AnUnknownNameEndsTheProgramNamingIt)
{
    // The lookup runs in a child process, which path() ends with EXIT_FAILURE; the pattern matches
    // the message printed when the file was read but lacks the name.
    EXPECT_EXIT(kalotest::path("KALO_NO_SUCH_TEST_PATH"), testing::ExitedWithCode(EXIT_FAILURE),
                "Test path KALO_NO_SUCH_TEST_PATH is not set: the environment has no KALO_NO_SUCH_TEST_PATH and "
                ".*test_common_testpaths\\.paths has no line for it");
}

} // namespace
