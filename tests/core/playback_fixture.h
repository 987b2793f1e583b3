// What the playback tests share: a pin's playback state started with the
// settings a test puts in the (sandboxed) registry, a folder for the
// modules it writes, and small readers of the state's results.
#pragma once

#include "module_writer.h"
#include "settings_key.h"
#include "stored_settings_playback.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <oleauto.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

constexpr int kStereo16Bytes = 4;
constexpr std::int32_t kRate = 44100;

// Module time, in 1/65536 s, of a span of seconds.
inline double ModuleUnits(double seconds)
{
    return seconds * 65536.0;
}

// A RenderedBlock that RenderBlock has not written to.
inline RenderedBlock UntouchedBlock()
{
    RenderedBlock block;
    block.Bytes = -7;
    block.SampleStart = block.SampleStop = block.MediaStart = block.MediaStop = -7;
    block.Discontinuity = true;
    return block;
}

inline bool IsUntouched(const RenderedBlock& block)
{
    const RenderedBlock untouched = UntouchedBlock();
    return block.Bytes == untouched.Bytes && block.SampleStart == untouched.SampleStart &&
           block.SampleStop == untouched.SampleStop && block.MediaStart == untouched.MediaStart &&
           block.MediaStop == untouched.MediaStop && block.Discontinuity == untouched.Discontinuity;
}

// A BSTR result as text; the BSTR is freed.
inline std::wstring TakeText(BSTR text)
{
    std::wstring result = text != nullptr ? std::wstring(text, SysStringLen(text)) : std::wstring();
    SysFreeString(text);
    return result;
}

class PlaybackTest : public ::testing::Test {
protected:
    // Settings are read here: write them to the registry first.
    void Start() { state_.emplace(); }

    std::string Write(const module_writer::ModuleDescription& description, const std::string& name)
    {
        return module_writer::WriteModuleFile(description, folder_.Path(),
                                              name + module_writer::ExtensionOf(description.format));
    }

    // Starts with the default settings and loads `description`.
    void StartWith(const module_writer::ModuleDescription& description)
    {
        Start();
        ASSERT_TRUE(state_->LoadModule(Write(description, "module").c_str()));
    }

    std::wstring Title()
    {
        BSTR text = nullptr;
        EXPECT_EQ(state_->GetTagText("TITLE", &text), S_OK);
        return TakeText(text);
    }

    // One block of up to `capacityBytes`, rendered under the lock as the
    // pin's fill does it; returns the frames rendered.
    std::int32_t Render(std::int32_t capacityBytes, RenderedBlock& block)
    {
        buffer_.assign(static_cast<std::size_t>(capacityBytes > 0 ? capacityBytes : 0), 0xCD);
        return state_->RenderBlock(buffer_.data(), capacityBytes, block);
    }

    // Renders blocks of `capacityBytes` until the module ends or `maxFrames`
    // have been rendered; returns the frames rendered.
    std::int64_t RenderUpTo(std::int64_t maxFrames, std::int32_t capacityBytes = 4096 * kStereo16Bytes)
    {
        std::int64_t total = 0;
        RenderedBlock block;
        while (total < maxFrames) {
            const std::int32_t frames = Render(capacityBytes, block);
            if (frames == 0) {
                break;
            }
            total += frames;
        }
        return total;
    }

    void RestartAt(REFERENCE_TIME position) { state_->RestartAt(position); }

    std::int32_t Position() { return state_->ModulePosition(); }

    SettingsKeySandbox sandbox_;
    fixtures::TempFolder folder_;
    std::optional<StoredSettingsPlayback> state_;
    std::vector<std::uint8_t> buffer_;
};
