/*
 * Gathers the paths a native program works through, generated modules first, and loads a file's
 * raw bytes; nothing here checks that a file really is a module, so callers find that out when
 * they try to read it.
 */
#include "native_modules.h"

#include "benchmark_modules.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

std::vector<std::string> ModuleFilesNamed(const std::string& scratch, int count, char** paths)
{
    std::vector<std::string> files;
    for (const BenchmarkModule& module : WriteBenchmarkModules(scratch)) {
        files.push_back(module.ansiPath);
    }
    for (int i = 0; i < count; ++i) {
        const std::string path = paths[i];
        std::error_code error;
        // The error_code overloads return false for a missing path instead of throwing, so such an
        // argument is skipped silently.
        if (std::filesystem::is_directory(path, error)) {
            std::vector<std::string> inFolder;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(path, error)) {
                if (entry.is_regular_file()) {
                    inFolder.push_back(entry.path().string());
                }
            }
            // Directory iteration order is unspecified; sorting each folder separately keeps runs
            // comparable and the arguments in the order given.
            std::sort(inFolder.begin(), inFolder.end());
            files.insert(files.end(), inFolder.begin(), inFolder.end());
        } else if (std::filesystem::is_regular_file(path, error)) {
            files.push_back(path);
        }
    }
    return files;
}

std::vector<char> ReadFileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    // A stream that failed to open yields the end iterator at once, hence the empty vector.
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
