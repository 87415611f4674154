// A fresh temporary working directory with an empty resources/ in it, for
// tests of what the program writes relative to where it runs; the previous
// working directory comes back when the object goes.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

class TemporaryWorkingDirectory {
public:
    TemporaryWorkingDirectory() {
        char here[PATH_MAX];
        if (getcwd(here, sizeof here)) previous_ = here;
        char pattern[] = "/tmp/tarvik-gl-cwd-XXXXXX";
        if (mkdtemp(pattern)) path_ = pattern;
        EXPECT_FALSE(path_.empty());
        std::filesystem::create_directory(path_ + "/resources");
        EXPECT_EQ(chdir(path_.c_str()), 0);
    }
    ~TemporaryWorkingDirectory() {
        if (chdir(previous_.c_str()) != 0) std::abort();
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryWorkingDirectory(const TemporaryWorkingDirectory&) = delete;
    TemporaryWorkingDirectory& operator=(const TemporaryWorkingDirectory&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string previous_;
    std::string path_;
};
