// The reservation is inaccessible and backed by nothing, so it costs no
// memory and succeeds whenever the address space (RLIMIT_AS) has room, which
// is what the driver's own mappings and heap need.
#include "export/DriverHeadroom.h"
#include <sys/mman.h>
#include <cerrno>
#include <cstring>

std::string headroomRefusal(size_t bytes, const std::string& what) {
    void* reserved = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                          -1, 0);
    if (reserved != MAP_FAILED) {
        munmap(reserved, bytes);
        return "";
    }
    const size_t megabytes = (bytes + (size_t(1) << 20) - 1) >> 20;
    return "cannot allocate " + std::to_string(megabytes) + " MB for " + what + ": " +
           std::strerror(errno);
}
