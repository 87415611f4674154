// The exporter is found next to the running program, whatever the working
// directory or PATH say.
#include "app/ExporterProgram.h"
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {
std::string besideThisProgram(const char* name) {
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return name;
    const std::string path(self, size_t(length));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? name : path.substr(0, slash + 1) + name;
}
}  // namespace

int runExporterProgram(char** argv) {
    const std::string exporter = besideThisProgram("tarvik-export");
    execv(exporter.c_str(), argv);
    std::fprintf(stderr, "tarvik: cannot start the exporter %s: %s\n", exporter.c_str(),
                 std::strerror(errno));
    return 1;
}
