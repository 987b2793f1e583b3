/*
 * Makes S3M files with impossible sample fields by writing a valid module and then overwriting the
 * header of its first sample in place. The edits never change the file's size or its pointers, so
 * a header offset stays good once looked up.
 */
#include "hostile_s3m.h"

namespace module_writer::hostile {

namespace {

constexpr std::size_t kS3mOrderCount = 32;
constexpr std::size_t kS3mPointers = 96;
constexpr std::size_t kS3mSampleLength = 16;
constexpr std::size_t kS3mSampleFlags = 31;
constexpr std::size_t kS3mSampleRate = 32;
constexpr std::uint8_t kS3mLoop = 1;
constexpr std::uint8_t kS3mStereo = 2;
constexpr std::uint8_t kS3mSixteenBit = 4;

// The pointer table follows the order list, and its 16-bit entries count 16-byte units: with 2
// orders, sample 0's entry is at 98, and a value of 0x10 there means offset 256.
std::size_t S3mSampleHeader(const Bytes& b, int sample)
{
    return 16 * U16Le(b, kS3mPointers + U16Le(b, kS3mOrderCount) + 2 * sample);
}

} // namespace

Bytes S3mWithSampleRate(std::uint32_t rate)
{
    Bytes b = Simple(ModuleFormat::S3m);
    PutU32Le(b, S3mSampleHeader(b, 0) + kS3mSampleRate, rate);
    return b;
}

// At two channels of two bytes, 0x40000000 frames come to 2^32 bytes, which is 0 in 32 bits.
Bytes S3mStereo16Length(std::uint32_t frames)
{
    Bytes b = UnloopedSimple(ModuleFormat::S3m);
    const std::size_t header = S3mSampleHeader(b, 0);
    b.at(header + kS3mSampleFlags) |= kS3mStereo | kS3mSixteenBit;
    PutU32Le(b, header + kS3mSampleLength, frames);
    return b;
}

Bytes S3mSampleLengthHuge()
{
    Bytes b = Simple(ModuleFormat::S3m);
    const std::size_t header = S3mSampleHeader(b, 0);
    // The complement is computed as an int, hence the cast back to one byte, 0xFE.
    b.at(header + kS3mSampleFlags) &= static_cast<std::uint8_t>(~kS3mLoop);
    PutU32Le(b, header + kS3mSampleLength, kHugeFrames);
    return b;
}

} // namespace module_writer::hostile
