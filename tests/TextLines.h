// Counting the lines of captured output that a test expects, shared by the
// unit and gl tests that read what the program printed.
#pragma once
#include <cstddef>
#include <sstream>
#include <string>

inline size_t countLines(const std::string& text, const std::string& prefix) {
    size_t count = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(prefix, 0) == 0) ++count;
    return count;
}
