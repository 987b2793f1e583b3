#include "native_modules.h"

#include "benchmark_modules.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using Reader = DUH* (*)(DUMBFILE* file);

constexpr Reader kFullReaders[] = {&read_duh, &dumb_read_it, &dumb_read_xm, &dumb_read_s3m, &dumb_read_mod};
constexpr Reader kQuickReaders[] = {&read_duh, &dumb_read_it_quick, &dumb_read_xm_quick, &dumb_read_s3m_quick,
                                    &dumb_read_mod_quick};

} // namespace

std::vector<std::string> ModuleFilesNamed(const std::string& scratch, int count, char** paths)
{
    std::vector<std::string> files;
    for (const BenchmarkModule& module : WriteBenchmarkModules(scratch)) {
        files.push_back(module.ansiPath);
    }
    for (int i = 0; i < count; ++i) {
        const std::string path = paths[i];
        std::error_code error;
        if (std::filesystem::is_directory(path, error)) {
            std::vector<std::string> inFolder;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(path, error)) {
                if (entry.is_regular_file()) {
                    inFolder.push_back(entry.path().string());
                }
            }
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
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

DuhHandle ReadModule(const std::vector<char>& bytes, bool measureLength)
{
    if (bytes.empty()) {
        return DuhHandle();
    }
    const Reader* readers = measureLength ? kFullReaders : kQuickReaders;
    for (std::size_t i = 0; i < std::size(kFullReaders); ++i) {
        DUMBFILE* file = dumbfile_open_memory(bytes.data(), static_cast<long>(bytes.size()));
        if (file == nullptr) {
            return DuhHandle();
        }
        DuhHandle duh(readers[i](file));
        dumbfile_close(file);
        if (duh) {
            return duh;
        }
    }
    return DuhHandle();
}
