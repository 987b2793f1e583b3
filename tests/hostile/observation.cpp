/*
 * Measures what a callback costs and leaves behind. Observe makes two temporary folders, one to
 * become the current directory and one to hold the captured streams, and runs the callback inside
 * guards that change the directory and redirect descriptors 1 and 2. The guards must be gone
 * before the results are collected, since their destructors flush buffered text into the files and
 * restore the old state. Directory, descriptors and standard handles belong to the whole process,
 * so other threads feel the change while the callback runs.
 */
#include "observation.h"

#include "temp_folder.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Kernel plus user time of the calling thread, so two readings can be subtracted only when the
// same thread took both.
double ThreadCpuSeconds()
{
    FILETIME created;
    FILETIME exited;
    FILETIME kernel;
    FILETIME user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) {
        throw std::runtime_error("cannot read the thread's CPU time");
    }
    // FILETIME holds 100 ns ticks in two halves: high 1 and low 0 make 4294967296 ticks, about
    // 429.5 seconds after the division by 1e7.
    const auto ticks = [](const FILETIME& time) {
        return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 1e7;
}

// Subfolders are listed by name but not entered; an unreadable folder gives an empty list.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        const std::string name = entry.cFileName;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    return names;
}

std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Sends one standard stream (descriptor and Win32 handle) to a file while it
// lives.
class Redirection {
public:
    Redirection(int descriptor, DWORD handleId, const std::string& path)
        : descriptor_(descriptor), handleId_(handleId)
    {
        // Text buffered earlier must go to the old target, or it would count as output of the
        // work.
        std::fflush(nullptr);
        saved_ = _dup(descriptor_);
        savedHandle_ = GetStdHandle(handleId_);
        file_ = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0600);
        if (file_ < 0 || _dup2(file_, descriptor_) != 0) {
            throw std::runtime_error("cannot redirect a standard stream");
        }
        // Writes through GetStdHandle bypass the descriptor, so the Win32 handle has to point at
        // the same file.
        SetStdHandle(handleId_, reinterpret_cast<HANDLE>(_get_osfhandle(descriptor_)));
    }
    ~Redirection()
    {
        // The stream is still redirected here, so text left in stdio buffers reaches the file.
        std::fflush(nullptr);
        if (saved_ >= 0) {
            _dup2(saved_, descriptor_);
            _close(saved_);
        }
        SetStdHandle(handleId_, savedHandle_);
        if (file_ >= 0) {
            _close(file_);
        }
    }
    Redirection(const Redirection&) = delete;
    Redirection& operator=(const Redirection&) = delete;

private:
    int descriptor_;
    DWORD handleId_;
    int saved_ = -1;
    HANDLE savedHandle_ = nullptr;
    int file_ = -1;
};

class WorkingFolder {
public:
    explicit WorkingFolder(const std::string& folder)
    {
        char buffer[MAX_PATH + 1];
        const DWORD length = GetCurrentDirectoryA(sizeof(buffer), buffer);
        saved_.assign(buffer, length);
        if (!SetCurrentDirectoryA(folder.c_str())) {
            throw std::runtime_error("cannot enter " + folder);
        }
    }
    ~WorkingFolder() { SetCurrentDirectoryA(saved_.c_str()); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    std::string saved_;
};

} // namespace

WorkClock::WorkClock() : wallStart_(WallSeconds()), cpuStart_(ThreadCpuSeconds()) {}

WorkTime WorkClock::Elapsed() const
{
    return {WallSeconds() - wallStart_, ThreadCpuSeconds() - cpuStart_};
}

Observation Observe(const std::function<void()>& work)
{
    // Both folders outlive the guards below: Windows does not remove a folder that is still a
    // current directory.
    const fixtures::TempFolder working;
    const fixtures::TempFolder output;
    const std::string outPath = output.File("stdout.txt");
    const std::string errPath = output.File("stderr.txt");

    Observation observation;
    {
        const WorkingFolder inWorkingFolder(working.Path());
        const Redirection out(1, STD_OUTPUT_HANDLE, outPath);
        const Redirection err(2, STD_ERROR_HANDLE, errPath);
        const WorkClock clock;
        work();
        observation.time = clock.Elapsed();
    }
    observation.printed = Contents(outPath) + Contents(errPath);
    observation.filesMade = FilesIn(working.Path());
    return observation;
}
