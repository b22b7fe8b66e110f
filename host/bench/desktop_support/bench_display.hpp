#pragma once
// What the desktop benchmarks share: a display (re-running under xvfb-run when there is
// none), the loopback service stand-in on the build's service origin, and process trees.

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace tavio::bench {

// Without a display, replaces this process by itself under xvfb-run; returns otherwise.
void ensureDisplay(int argc, char** argv);

// The port of the build's service base URL when it is a loopback http origin, else 0.
std::uint16_t loopbackServicePort();

// Resident memory (kB) of a process and all its descendants.
long treeRssKb(pid_t root);

// Milliseconds since the Unix epoch, the clock the page's performance.timeOrigin uses.
double epochMs();

// The bare WebKitGTK browser shipped with the library (found through pkg-config), or "".
std::string miniBrowser();

}  // namespace tavio::bench
