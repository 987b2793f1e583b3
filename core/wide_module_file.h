// A module file opened by its wide-character name, for DUMB's readers: for
// paths the ANSI code page cannot hold, which DUMB's own file layer (fopen
// of an ANSI path) could open only by a look-alike name, perhaps another
// file's.
#pragma once

#include <windows.h>

#include <cstdio>
#include <memory>

typedef struct DUMBFILE DUMBFILE;

class WideModuleFile {
public:
    WideModuleFile() = default;
    WideModuleFile(const WideModuleFile&) = delete;
    WideModuleFile& operator=(const WideModuleFile&) = delete;

    // Opens `path` for reading, shared as fopen shares it. The open's own
    // error as an HRESULT (a missing file: HRESULT_FROM_WIN32(
    // ERROR_FILE_NOT_FOUND)); E_OUTOFMEMORY when the C runtime cannot take
    // the handle.
    HRESULT Open(LPCWSTR path);

    // A DumbFileOpener (module_readers.h) whose source is a WideModuleFile:
    // a new DUMBFILE over the whole file from its start, which leaves the
    // file open when it is closed; null when nothing is open.
    static DUMBFILE* OpenDumbFile(const void* source);

private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, FileCloser> file_;
};
