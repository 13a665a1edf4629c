#pragma once
// Resident memory of this process, for runs that must not grow.
namespace autoplay {

/// VmRSS from /proc/self/status in KiB, or −1 when it cannot be read.
long currentRssKb();
/// ru_maxrss of this process in KiB.
long peakRssKb();

}  // namespace autoplay
