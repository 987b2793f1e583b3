// The player's run loop over its Media Foundation back-end, in this process:
// a module played through the media session to the (null) audio device ends
// where the module ends, and one that stalls or runs on past its stated
// length is ended with a message.
#include "media_foundation_backend.h"
#include "mf_test_fixture.h"
#include "player_pipeline.h"
#include "scripted_media_source.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using module_writer::ModuleFormat;

using time_base::kReferencePerSecond;

std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

struct SessionCase {
    const char* name;
    DWORD sampleRate;
    bool measured; // InitialRunthrough: else the length is unknown
};

class PlayerSession : public MediaFoundationTest, public ::testing::WithParamInterface<SessionCase> {};

// The null device takes the PCM faster than real time, so the run may end
// sooner than the module lasts, but never much later.
TEST_P(PlayerSession, EndsWhereTheModuleEnds)
{
    const int rows = 40; // 4.8 s
    const double moduleSeconds = module_writer::SimpleModuleSeconds(rows, 6, 125);
    SettingsKeySandbox::WriteDword("SampleRate", GetParam().sampleRate);
    SettingsKeySandbox::WriteDword("InitialRunthrough", GetParam().measured ? 1 : 0);
    const std::string module = Write(module_writer::SimpleModule(ModuleFormat::It, rows), "tune");

    MediaFoundationBackend backend;
    PlayerFailure failure;
    ASSERT_TRUE(backend.Open(WidePath(module), L"tune.it", PlayerOutput::AudioDevice, nullptr, &failure))
        << Narrow(failure.message);
    const ModuleDescription description = backend.Describe();
    EXPECT_EQ(description.durationReference > 0, GetParam().measured);
    const ULONGLONG startMilliseconds = GetTickCount64();
    REFERENCE_TIME playedReference = -1;
    const PlayerFailure outcome =
        PlayToEnd(backend, description, nullptr, RunLoopOptions(), &playedReference);
    const double elapsedSeconds = (GetTickCount64() - startMilliseconds) / 1000.0;

    EXPECT_EQ(outcome.exit, PlayerExit::Done) << Narrow(outcome.message);
    EXPECT_NEAR(static_cast<double>(playedReference) / kReferencePerSecond, moduleSeconds, 1.0);
    EXPECT_LT(elapsedSeconds, moduleSeconds + 3.0);
}

INSTANTIATE_TEST_SUITE_P(Settings, PlayerSession,
                         ::testing::Values(SessionCase{"At44100", 44100, true},
                                           SessionCase{"At48000", 48000, true},
                                           SessionCase{"LengthUnknown", 44100, false}),
                         [](const ::testing::TestParamInfo<SessionCase>& info) {
                             return std::string(info.param.name);
                         });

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
    options.limits.stallReference = 2 * kReferencePerSecond;
    options.limits.pastEndReference = 1 * kReferencePerSecond;

    const PlayerFailure outcome = PlayToEnd(backend, backend.Describe(), nullptr, options);

    EXPECT_EQ(outcome.exit, PlayerExit::Failed);
    EXPECT_EQ(Narrow(outcome.message).rfind(GetParam().message, 0), 0u) << Narrow(outcome.message);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, StuckSession,
    ::testing::Values(
        StuckCase{"StopsDelivering", {3, 0}, "playback stopped at 0:00 and did not go on for 2 seconds"},
        StuckCase{"NeverEnds", {-1, kReferencePerSecond}, "playback went on past the module's end ("}),
    [](const ::testing::TestParamInfo<StuckCase>& info) { return std::string(info.param.name); });

} // namespace
