// Watches a piece of work done on a hostile file for what must not happen
// besides a crash: output on the process's standard output or error, files
// written into the working folder, and work beyond a few seconds.
#pragma once

#include <functional>
#include <string>
#include <vector>

// What a piece of work took: on the wall, and on the CPU of the thread that
// did it, which other programs on a busy machine do not inflate.
struct WorkTime {
    double wallSeconds = 0.0;
    double cpuSeconds = 0.0;
};

// Started when made; Elapsed() is the calling thread's share since then.
class WorkClock {
public:
    WorkClock();
    WorkTime Elapsed() const;

private:
    double wallStart_;
    double cpuStart_;
};

struct Observation {
    std::string printed;                // everything written to stdout and stderr
    std::vector<std::string> filesMade; // names that appeared in the working folder
    WorkTime time;
};

// Runs `work` with the working folder set to an empty folder of its own and
// stdout and stderr (the C runtime's descriptors and the Win32 handles) sent
// to files, then puts everything back. Not reentrant; one thread at a time.
Observation Observe(const std::function<void()>& work);

// More CPU time than a hostile file may cost the thread that loads it: far
// above what the loaders' own bounds allow, so a pass is no accident of load.
constexpr double kFewCpuSeconds = 5.0;
// Wall time that only a hang reaches, however busy the machine.
constexpr double kHangSeconds = 120.0;
