// The player's run loop over its back-ends, in this process: a module played
// to the (null) audio device ends where the module ends, and a media session
// that never starts, stalls or runs on past its stated length is ended with a
// message.
#include "directshow_backend.h"
#include "media_foundation_backend.h"
#include "mf_test_fixture.h"
#include "player_pipeline.h"
#include "scripted_media_source.h"
#include "tralmo_registration.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using module_writer::ModuleFormat;

using time_base::kReferencePerSecond;

std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

enum class Backend { DirectShow, MediaFoundation };

struct SessionCase {
    const char* name;
    Backend backend;
    DWORD sampleRate;
    bool measured; // InitialRunthrough: else the length is unknown
};

class PlayerSession : public MediaFoundationTest, public ::testing::WithParamInterface<SessionCase> {
protected:
    void SetUp() override
    {
        MediaFoundationTest::SetUp();
        if (GetParam().backend == Backend::DirectShow) {
            ForgetTralmoRegistration();
            ASSERT_EQ(RunRegsvr32(false), 0u);
        }
    }
    void TearDown() override
    {
        if (GetParam().backend == Backend::DirectShow) {
            ForgetTralmoRegistration();
        }
    }
};

// The null device takes the PCM faster than real time, so a run through
// Media Foundation may end sooner than the module lasts, but never much
// later; the last position shown is the module's end, also when its length
// was not measured (DirectShow's graph then falls back to 0 at the end).
TEST_P(PlayerSession, EndsWhereTheModuleEnds)
{
    const int rows = 40; // 4.8 s
    const double moduleSeconds = module_writer::SimpleModuleSeconds(rows, 6, 125);
    SettingsKeySandbox::WriteDword("SampleRate", GetParam().sampleRate);
    SettingsKeySandbox::WriteDword("InitialRunthrough", GetParam().measured ? 1 : 0);
    const std::string module = Write(module_writer::SimpleModule(ModuleFormat::It, rows), "tune");

    std::unique_ptr<PlayerBackend> backend;
    if (GetParam().backend == Backend::DirectShow) {
        backend = std::make_unique<DirectShowBackend>();
    } else {
        backend = std::make_unique<MediaFoundationBackend>();
    }
    PlayerFailure failure;
    ASSERT_TRUE(backend->Open(WidePath(module), L"tune.it", PlayerOutput::AudioDevice, nullptr, &failure))
        << Narrow(failure.message);
    const ModuleDescription description = backend->Describe();
    EXPECT_EQ(description.durationReference > 0, GetParam().measured);
    const ULONGLONG startMilliseconds = GetTickCount64();
    REFERENCE_TIME playedReference = -1;
    const PlayerFailure outcome =
        PlayToEnd(*backend, description, nullptr, RunLoopOptions(), &playedReference);
    const double elapsedSeconds = (GetTickCount64() - startMilliseconds) / 1000.0;

    EXPECT_EQ(outcome.exit, PlayerExit::Done) << Narrow(outcome.message);
    EXPECT_NEAR(static_cast<double>(playedReference) / kReferencePerSecond, moduleSeconds, 1.0);
    EXPECT_LT(elapsedSeconds, moduleSeconds + 3.0);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, PlayerSession,
    ::testing::Values(SessionCase{"MediaFoundationAt44100", Backend::MediaFoundation, 44100, true},
                      SessionCase{"MediaFoundationAt48000", Backend::MediaFoundation, 48000, true},
                      SessionCase{"MediaFoundationLengthUnknown", Backend::MediaFoundation, 44100, false},
                      SessionCase{"DirectShowLengthUnknown", Backend::DirectShow, 44100, false}),
    [](const ::testing::TestParamInfo<SessionCase>& info) { return std::string(info.param.name); });

struct StuckCase {
    const char* name;
    ScriptedSourceScript script;
    const char* message; // how the message begins
};

class StuckSession : public MediaFoundationTest, public ::testing::WithParamInterface<StuckCase> {};

TEST_P(StuckSession, EndsWithAMessageAndAFailure)
{
    ComPtr<IMFMediaSource> source;
    source.Attach(CreateScriptedMediaSource(GetParam().script));
    ASSERT_TRUE(source);
    MediaFoundationBackend backend;
    PlayerFailure failure;
    ASSERT_TRUE(backend.OpenSource(source.Get(), PlayerOutput::AudioDevice, nullptr, &failure))
        << Narrow(failure.message);
    RunLoopOptions options;
    options.limits.startReference = 2 * kReferencePerSecond;
    options.limits.stallReference = 2 * kReferencePerSecond;
    options.limits.pastEndReference = 1 * kReferencePerSecond;

    const PlayerFailure outcome = PlayToEnd(backend, backend.Describe(), nullptr, options);

    EXPECT_EQ(outcome.exit, PlayerExit::Failed);
    EXPECT_EQ(Narrow(outcome.message).rfind(GetParam().message, 0), 0u) << Narrow(outcome.message);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, StuckSession,
    ::testing::Values(
        StuckCase{
            "StopsDelivering", {3, 0, true}, "playback stopped at 0:00 and did not go on for 2 seconds"},
        StuckCase{"NeverEnds", {-1, kReferencePerSecond, true}, "playback went on past the module's end ("},
        StuckCase{"NeverStarts", {-1, 0, false}, "playback did not start within 2 seconds"}),
    [](const ::testing::TestParamInfo<StuckCase>& info) { return std::string(info.param.name); });

} // namespace
