#pragma once
// A file name in the test's temporary folder that belongs to this process alone, so that test
// runs side by side (ctest --parallel, or two builds' suites at once) never write each other's
// files.

#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

namespace test {

inline std::string temp_file(const std::string& name) {
    return testing::TempDir() + "nighthouse_" + std::to_string(::getpid()) + "_" + name;
}

}  // namespace test
