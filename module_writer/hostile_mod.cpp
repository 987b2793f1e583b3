#include "hostile_mod.h"

namespace module_writer::hostile {

namespace {

constexpr std::size_t kModSamples = 20;
constexpr std::size_t kModSampleLength = 22;
constexpr std::size_t kModSampleLoopLength = 28;
constexpr std::size_t kModTag = 1080;

} // namespace

Bytes ModFlt8()
{
    ModuleDescription description = SimpleModule(ModuleFormat::Mod, 8);
    description.channels = 8; // 64 rows of 8 channels: as many bytes as FLT8's two 4-channel halves
    Bytes b = WriteModule(description);
    PutTag(b, kModTag, "FLT8");
    return b;
}

Bytes ModSampleLengthLongest()
{
    Bytes b = Simple(ModuleFormat::Mod);
    PutU16Be(b, kModSamples + kModSampleLength, 0xFFFF); // 131070 bytes
    PutU16Be(b, kModSamples + kModSampleLoopLength, 1);  // no loop
    return b;
}

} // namespace module_writer::hostile
