/*
 * Picks a module's format by its signature and counts its channels by that format's own rule.
 * ReadModuleFormat tests the signatures in turn, and what matches none goes to the MOD reader,
 * which therefore has an answer for any bytes. The helpers work straight on the caller's bytes and
 * keep no state; each checks the size before it reads at an offset. Multi-byte numbers are put
 * together byte by byte as little-endian, so no alignment is needed.
 */
#include "module_format.h"

#include <algorithm>
#include <cstring>

namespace {

bool HasAt(const std::uint8_t* data, std::size_t sizeBytes, std::size_t offset, const char* signature)
{
    const std::size_t length = std::strlen(signature);
    // The offset is tested first so that the subtraction cannot wrap: with 40 bytes and offset 44
    // the function answers false before subtracting or reading.
    return offset <= sizeBytes && sizeBytes - offset >= length && std::memcmp(data + offset, signature, length) == 0;
}

unsigned ReadU16(const std::uint8_t* data)
{
    return data[0] | (data[1] << 8);
}

std::uint32_t ReadU32(const std::uint8_t* data)
{
    return static_cast<std::uint32_t>(data[0]) | (static_cast<std::uint32_t>(data[1]) << 8) |
           (static_cast<std::uint32_t>(data[2]) << 16) | (static_cast<std::uint32_t>(data[3]) << 24);
}

bool IsDigit(std::uint8_t character)
{
    return character >= '0' && character <= '9';
}

// IT: the highest channel any pattern writes to. The header's channel table
// lists all 64 channels as enabled in most files, so the patterns tell.
int ImpulseTrackerChannels(const std::uint8_t* data, std::size_t sizeBytes)
{
    constexpr std::size_t kHeaderBytes = 0xC0;
    if (sizeBytes < kHeaderBytes) {
        return 0;
    }
    const std::size_t orders = ReadU16(data + 0x20);
    const std::size_t instruments = ReadU16(data + 0x22);
    const std::size_t samples = ReadU16(data + 0x24);
    const std::size_t patterns = ReadU16(data + 0x26);
    // The pattern offsets follow the order list, one byte an order, and the instrument and sample
    // offsets, four bytes each. With 10 orders, 2 instruments and 3 samples the table starts at
    // 192 + 10 + 20 = 222.
    const std::size_t table = kHeaderBytes + orders + 4 * (instruments + samples);
    int highest = 0;
    for (std::size_t pattern = 0; pattern < patterns; ++pattern) {
        const std::size_t entry = table + 4 * pattern;
        // Later entries lie further on still, so the first one past the end finishes the search.
        if (entry + 4 > sizeBytes) {
            break;
        }
        const std::size_t offset = ReadU32(data + entry);
        if (offset == 0 || offset > sizeBytes || sizeBytes - offset < 8) {
            continue; // an empty pattern, or one past the end
        }
        // The packed length is the first field of the 8-byte pattern header; a length that runs
        // past the file is cut at its end.
        const std::size_t end = std::min(sizeBytes, offset + 8 + ReadU16(data + offset));
        std::uint8_t lastMask[64] = {};
        std::size_t at = offset + 8;
        while (at < end) {
            const std::uint8_t channelVariable = data[at++];
            if (channelVariable == 0) {
                continue; // the end of a row
            }
            // The low bits hold the channel plus one, and bit 7 says that a new mask byte follows:
            // 0x83 is channel 2 with a mask, 0x03 the same channel with the mask it had last in
            // this pattern.
            const int channel = (channelVariable - 1) & 63;
            std::uint8_t mask = lastMask[channel];
            if ((channelVariable & 0x80) != 0) {
                if (at >= end) {
                    break;
                }
                mask = lastMask[channel] = data[at++];
            }
            // Note, instrument and volume take one byte each and a command two, so mask 0x09 skips
            // 3 bytes. The higher mask bits repeat earlier values and take no bytes, yet they
            // still count as use of the channel below.
            at += ((mask & 1) != 0) + ((mask & 2) != 0) + ((mask & 4) != 0) + 2 * ((mask & 8) != 0);
            if (mask != 0) {
                highest = std::max(highest, channel + 1);
            }
        }
    }
    return highest;
}

// S3M: the channel table's PCM channels (0-15); 255 and disabled ones (bit 7) play nothing.
int ScreamTrackerChannels(const std::uint8_t* data, std::size_t sizeBytes)
{
    if (sizeBytes < 64 + 32) {
        return 0;
    }
    int channels = 0;
    for (std::size_t i = 0; i < 32; ++i) {
        channels += data[64 + i] < 16 ? 1 : 0;
    }
    return channels;
}

// MOD: the signature at 1080 tells the channels; none (a 15-sample module) means four.
int ProtrackerChannels(const std::uint8_t* data, std::size_t sizeBytes)
{
    constexpr std::size_t kSignatureOffset = 1080;
    if (sizeBytes < kSignatureOffset + 4) {
        return 4;
    }
    const std::uint8_t* signature = data + kSignatureOffset;
    for (const char* fourChannels : {"M.K.", "M!K!", "FLT4", "4CHN"}) {
        if (std::memcmp(signature, fourChannels, 4) == 0) {
            return 4;
        }
    }
    for (const char* eightChannels : {"FLT8", "CD81", "OKTA", "OCTA"}) {
        if (std::memcmp(signature, eightChannels, 4) == 0) {
            return 8;
        }
    }
    if (IsDigit(signature[0]) && std::memcmp(signature + 1, "CHN", 3) == 0) {
        return signature[0] - '0';
    }
    if (IsDigit(signature[0]) && IsDigit(signature[1]) &&
        (std::memcmp(signature + 2, "CH", 2) == 0 || std::memcmp(signature + 2, "CN", 2) == 0)) {
        // Two digits give counts of ten and more: "12CH" gives 1 * 10 + 2 = 12.
        return (signature[0] - '0') * 10 + (signature[1] - '0');
    }
    return 4;
}

} // namespace

ModuleFormat ReadModuleFormat(const std::uint8_t* data, std::size_t sizeBytes)
{
    ModuleFormat format;
    if (data == nullptr) {
        return format;
    }
    if (HasAt(data, sizeBytes, 0, "IMPM")) {
        format.name = L"Impulse Tracker";
        format.channels = ImpulseTrackerChannels(data, sizeBytes);
    } else if (HasAt(data, sizeBytes, 0, "Extended Module: ")) {
        format.name = L"FastTracker 2";
        // The channel count occupies bytes 68 and 69, hence the 70 bytes asked for.
        format.channels = sizeBytes >= 70 ? static_cast<int>(ReadU16(data + 68)) : 0;
    } else if (HasAt(data, sizeBytes, 44, "SCRM")) {
        format.name = L"Scream Tracker 3";
        format.channels = ScreamTrackerChannels(data, sizeBytes);
    } else {
        format.name = L"ProTracker";
        format.channels = ProtrackerChannels(data, sizeBytes);
    }
    return format;
}
