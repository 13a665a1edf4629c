/*
 * Measures this process's resident memory on Linux, the present size from the proc file system and
 * the high-water mark from getrusage.
 */
#include "tools/autoplay/MemoryProbe.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstring>

namespace autoplay {

long currentRssKb() {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return -1;
    char line[256];
    long kb = -1;
    // A line that matches but does not parse leaves kb at −1.
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmRSS:", 6) == 0 && std::sscanf(line + 6, "%ld", &kb) == 1) break;
    std::fclose(status);
    return kb;
}

long peakRssKb() {
    rusage usage{};
    return getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_maxrss : -1;
}

}  // namespace autoplay
