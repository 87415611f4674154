// The directory listing printed at start-up: every entry, "." and ".."
// included, one per line; nothing for a directory that cannot be opened.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>
#include "app/Diagnostics.h"
#include "document/Files.h"

TEST(Diagnostics, PrintDirectoryListsEveryEntry) {
    char pattern[] = "/tmp/tarvik-listing-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    ASSERT_TRUE(writeFileBytes(dir + "/a.png", "x", 1));
    ASSERT_TRUE(writeFileBytes(dir + "/100%.frag", "x", 1));

    testing::internal::CaptureStdout();
    printDirectory(dir.c_str());
    std::istringstream out(testing::internal::GetCapturedStdout());
    std::vector<std::string> lines;
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{".", "..", "100%.frag", "a.png"}));

    testing::internal::CaptureStdout();
    printDirectory((dir + "/missing").c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}
