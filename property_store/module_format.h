// Which tracker made a module and how many channels it plays, read from the
// header of its bytes as DUMB's readers tell the formats apart: what the
// preview pane shows beside the title and the length.
#pragma once

#include <cstddef>
#include <cstdint>

struct ModuleFormat {
    const wchar_t* name = L"Module"; // the format's name, for people
    int channels = 0;                // 0: the header does not say
};

// The format of the `sizeBytes` bytes at `data`, which DUMB has accepted as
// a module: IT, XM and S3M by their signatures, anything else as MOD. Reads
// nothing past the bytes given.
ModuleFormat ReadModuleFormat(const std::uint8_t* data, std::size_t sizeBytes);
