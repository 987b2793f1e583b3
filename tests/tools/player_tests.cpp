// tralmo_player as its users see it: its exit codes and one-line messages,
// the WAV file it writes, its description of a module and playback to the
// (null) audio device, with tralmo.dll registered in the test prefix.
#include "module_writer.h"
#include "program_run.h"
#include "registry_probe.h"
#include "settings_key.h"
#include "temp_folder.h"
#include "tralmo_registration.h"

#include <gtest/gtest.h>

extern "C" {
#include <dumb.h>
}

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using module_writer::ModuleFormat;

// {11111111-2222-3333-4444-555555555555}: no class of ours, nor anyone's.
const char kUnregisteredClsid[] = "{11111111-2222-3333-4444-555555555555}";

// The program under test is a Windows one, so its lines may end in "\r\n"; dropping every '\r'
// lets the tests compare with plain "\n".
std::string WithoutCarriageReturns(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// The player's own lines; Wine and ALSA may add theirs on the same stream.
std::vector<std::string> PlayerLines(const std::string& output)
{
    // The text is split at '\n' and a line is kept only if the prefix stands at its very start:
    // rfind with position 0 tries no later place. A last line without a newline still counts, and
    // empty output gives an empty list.
    std::vector<std::string> lines;
    std::istringstream stream(WithoutCarriageReturns(output));
    std::string line;
    while (std::getline(stream, line)) {
        if (line.rfind("tralmo_player:", 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

// Stream-buffer iterators take the bytes as they are, skipping no white space. A file that cannot
// be opened gives an empty vector, not an error, so callers check the size or compare the
// contents.
std::vector<std::uint8_t> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Little-endian, as WAV headers are: 44 AC 00 00 gives 0xAC44 = 44100. Nothing checks the range,
// so offset + 3 must lie within bytes.
std::uint32_t Uint32At(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    // The lower three bytes fit in an int after their shifts, but a top byte of 0x80 or more would
    // reach the sign bit, so it is made unsigned before it is shifted.
    return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
           static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

std::uint16_t Uint16At(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

struct PcmSettings {
    int sampleRate;
    int channels;
    int bits;
};

// What the filter renders for the module with these settings (and the other
// settings at their defaults), rendered by DUMB directly in the filter's
// 4096-frame blocks.
std::vector<std::uint8_t> RenderWithDumb(const std::string& path, const PcmSettings& pcm)
{
    std::vector<std::uint8_t> rendered;
    // DUMB opens files by path through registered file functions, so this has to come before
    // dumb_load_it.
    dumb_register_stdfiles();
    // These two are globals of the library, and the result depends on them: the bytes are compared
    // one for one with the filter's, so they must agree with what the filter uses.
    dumb_it_max_to_mix = 256;
    dumb_resampling_quality = 2;
    // This loader reads IT modules only, so the function cannot serve for the other formats.
    DUH* duh = dumb_load_it(path.c_str());
    // ADD_FAILURE marks the test as failed but does not stop it; the empty result then stops the
    // caller at its size check.
    if (duh == nullptr) {
        ADD_FAILURE() << "DUMB does not load " << path;
        return rendered;
    }
    DUH_SIGRENDERER* renderer = duh_start_sigrenderer(duh, 0, pcm.channels, 0);
    DUMB_IT_SIGRENDERER* itRenderer = duh_get_it_sigrenderer(renderer);
    // Without a callback that terminates, a module that loops would go on rendering and the loop
    // below would never get zero frames.
    dumb_it_set_loop_callback(itRenderer, dumb_it_callback_terminate, nullptr);
    dumb_it_set_xm_speed_zero_callback(itRenderer, dumb_it_callback_terminate, nullptr);
    // 2 channels of 16 bits make 4 bytes a frame, 1 channel of 8 bits makes 1.
    const int frameBytes = pcm.channels * pcm.bits / 8;
    // DUMB counts 65536 time units to the second, so delta is the units per output frame: about
    // 1.486 at 44100 Hz and 2.972 at 22050 Hz.
    const float delta = static_cast<float>(65536.0 / pcm.sampleRate);
    std::vector<std::uint8_t> block(4096 * static_cast<std::size_t>(frameBytes));
    for (;;) {
        // The third argument asks for unsigned samples, which is how WAV stores 8-bit PCM; 16-bit
        // PCM is signed.
        const long frames =
            duh_render(renderer, pcm.bits, pcm.bits == 8 ? 1 : 0, 1.0f, delta, 4096, block.data());
        if (frames <= 0) {
            break;
        }
        // The last block may hold fewer than 4096 frames, so only the part just rendered is
        // copied; the rest of the buffer is left over from the block before.
        rendered.insert(rendered.end(), block.begin(), block.begin() + frames * frameBytes);
    }
    // The renderer works on the loaded module, so it ends before the module is unloaded, and the
    // library shuts down last.
    duh_end_sigrenderer(renderer);
    unload_duh(duh);
    dumb_exit();
    return rendered;
}

class Player : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears whatever an earlier run may have left, so that each test starts from the same
        // registration. If registering then fails, the ASSERT makes googletest skip the test body,
        // though TearDown still runs.
        ForgetTralmoRegistration();
        ASSERT_EQ(RunRegsvr32(false), 0u);
    }
    void TearDown() override { ForgetTralmoRegistration(); }

    // Only the player's own path is quoted here; the arguments are appended as they stand, so
    // callers quote any path they pass.
    static ProgramResult RunPlayer(const std::wstring& arguments)
    {
        return RunProgram(Quoted(WindowsPathOfBuildFile(TRALMO_PLAYER_UNIX_PATH)) + L" " + arguments);
    }

    std::string WriteModule(ModuleFormat format, const std::string& name)
    {
        // 8 rows of 3 ticks at tempo 250, where a tick lasts 2.5 / 250 = 0.01 s, make 0.24 s of
        // music.
        return module_writer::WriteModuleFile(module_writer::SimpleModule(format, 8, 3, 250), folder_.Path(),
                                              name);
    }

    // The filters the player makes write their settings back when they go.
    SettingsKeySandbox settings_;
    fixtures::TempFolder folder_;
};

// The name does double duty: Arrange chooses its setup by it, and it becomes part of the test's
// name, so it may hold only letters, digits and underscores. The message need only occur somewhere
// in the player's line.
struct FailureCase {
    const char* name;
    int expectedExit;
    const char* expectedMessage;
};

class PlayerFailure : public Player, public ::testing::WithParamInterface<FailureCase> {
protected:
    // The file for the case, with the registry as the case needs it.
    std::string Arrange()
    {
        // As a std::string, the name is compared by its text and not by pointer. A name that
        // matches no branch ends up in the ClassNotInstalled setup, so a new case needs a branch
        // of its own.
        const std::string name = GetParam().name;
        if (name == "MissingFile") {
            return folder_.File("missing.it");
        }
        if (name == "NotAModule") {
            // The same five bytes serve the next case too; only the extension differs, and with it
            // the message expected for the same exit code 3.
            return module_writer::WriteBytesFile({'h', 'e', 'l', 'l', 'o'}, folder_.Path(), "hello.it");
        }
        if (name == "NeitherModuleNorMedia") {
            return module_writer::WriteBytesFile({'h', 'e', 'l', 'l', 'o'}, folder_.Path(), "hello.txt");
        }
        if (name == "FilterNotRegistered") {
            // Undoes the registration made in SetUp. EXPECT is used because the ASSERT macros need
            // a function that returns void.
            EXPECT_EQ(RunRegsvr32(true), 0u);
            return WriteModule(ModuleFormat::It, "tune.it");
        }
        // ClassNotInstalled: the extension names a class that nobody registered.
        WriteRegistryString(HKEY_CLASSES_ROOT, MediaTypeExtensionKey(".xm"), "Source Filter",
                            kUnregisteredClsid);
        // The module itself is valid, so the class that is not installed is the only thing wrong.
        return WriteModule(ModuleFormat::Xm, "tune.xm");
    }
};

TEST_P(PlayerFailure, SaysWhatIsWrongInOneLineAndExitsNonzero)
{
    // Arrange may change the registry as well as write the file, so it must finish before the
    // player starts.
    const std::string file = Arrange();

    const ProgramResult result = RunPlayer(Quoted(WideFromAnsi(file)));

    EXPECT_EQ(result.exitCode, static_cast<DWORD>(GetParam().expectedExit));
    const std::vector<std::string> lines = PlayerLines(result.standardError);
    // Fatal, since lines[0] is read next.
    ASSERT_EQ(lines.size(), 1u) << result.standardError;
    EXPECT_NE(lines[0].find(GetParam().expectedMessage), std::string::npos) << lines[0];
    EXPECT_EQ(result.standardOutput, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerFailure,
    ::testing::Values(
        FailureCase{"MissingFile", 2, "missing.it: no such file"},
        FailureCase{"NotAModule", 3, "hello.it is not a module that the source filter can read"},
        FailureCase{"NeitherModuleNorMedia", 3, "hello.txt is not a module, nor a file DirectShow"},
        FailureCase{"FilterNotRegistered", 4,
                    "no source filter is registered for .it files: register tralmo.dll"},
        FailureCase{"ClassNotInstalled", 4,
                    "registered for .xm files, {11111111-2222-3333-4444-555555555555}, is not installed"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// The test writes no files: a refusal has to come from the arguments alone, with exit code 1 and
// not the 2 of a missing file. Standard error is compared whole, so here not even a line from
// elsewhere is allowed beside the player's own.
TEST_F(Player, RefusesACommandLineItDoesNotUnderstandInOneLine)
{
    struct Case {
        const wchar_t* arguments;
        const char* reason;
    };
    const Case cases[] = {
        {L"--loud tune.it", "unknown option --loud"},
        {L"tune.it --wav", "--wav needs the name of the file to write"},
        {L"", "no file given"},
        {L"one.it two.it", "only one file can be played at a time"},
        {L"--info --wav out.wav tune.it", "--info and --wav cannot be combined"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.reason);
        const ProgramResult result = RunPlayer(testCase.arguments);

        EXPECT_EQ(result.exitCode, 1u);
        EXPECT_EQ(WithoutCarriageReturns(result.standardError),
                  "tralmo_player: " + std::string(testCase.reason) + " (--help lists the options)\n");
        EXPECT_EQ(result.standardOutput, "");
    }
}

TEST_F(Player, RefusesToWriteTheWavFileOverTheModule)
{
    const std::string module = WriteModule(ModuleFormat::It, "tune.it");
    // Taken before the player runs, to show afterwards that the module is unchanged.
    const std::vector<std::uint8_t> moduleBytes = ReadFileBytes(module);
    // The same file, also when spelled another way.
    for (const std::string& wav : {module, folder_.Path() + "\\.\\TUNE.IT"}) {
        // The second spelling has an extra "." component and capitals, so it differs as text
        // though Windows resolves it to the same file; comparing the two strings would not catch
        // it.
        SCOPED_TRACE(wav);
        const ProgramResult result =
            RunPlayer(L"--wav " + Quoted(WideFromAnsi(wav)) + L" " + Quoted(WideFromAnsi(module)));

        EXPECT_EQ(result.exitCode, 1u);
        EXPECT_EQ(ReadFileBytes(module), moduleBytes) << "the module was overwritten";
        const std::vector<std::string> lines = PlayerLines(result.standardError);
        ASSERT_EQ(lines.size(), 1u) << result.standardError;
        EXPECT_NE(lines[0].find("is the file to be played; name another WAV file"), std::string::npos)
            << lines[0];
    }
}

struct WavCase {
    const char* name;
    PcmSettings pcm;
};

class WavOutput : public Player, public ::testing::WithParamInterface<WavCase> {};

TEST_P(WavOutput, HoldsExactlyWhatTheModuleRenders)
{
    const PcmSettings& pcm = GetParam().pcm;
    // The player has no part in choosing the format here: the settings go into the registry before
    // it starts, and the filter takes them from there.
    SettingsKeySandbox::WriteDword("SampleRate", static_cast<DWORD>(pcm.sampleRate));
    SettingsKeySandbox::WriteDword("Mono", pcm.channels == 1 ? 1 : 0);
    SettingsKeySandbox::WriteDword("8Bit", pcm.bits == 8 ? 1 : 0);
    // Long enough for several buffers, short enough to stay quick.
    const std::string module = module_writer::WriteModuleFile(
        module_writer::SimpleModule(ModuleFormat::It, 32, 3, 200), folder_.Path(), "tune.it");
    const std::string wav = folder_.File("tune.wav");

    const ProgramResult result =
        RunPlayer(L"--wav " + Quoted(WideFromAnsi(wav)) + L" " + Quoted(WideFromAnsi(module)));

    ASSERT_EQ(result.exitCode, 0u) << result.standardError;
    const std::vector<std::uint8_t> expected = RenderWithDumb(module, pcm);
    // 32 rows of 3 ticks at 2.5 / 200 s each last 1.2 s, which even in 8-bit mono at 22050 Hz is
    // about 26460 bytes, well over the 12288 asked for.
    ASSERT_GT(expected.size(), 3u * 4096u);
    const std::vector<std::uint8_t> bytes = ReadFileBytes(wav);
    // 44 bytes are the RIFF header (12), the format chunk (24) and the head of the data chunk (8);
    // the fixed offsets below rely on them.
    ASSERT_GE(bytes.size(), 44u);
    const std::uint16_t blockAlign = static_cast<std::uint16_t>(pcm.channels * pcm.bits / 8);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(Uint32At(bytes, 16), 16u);
    EXPECT_EQ(Uint16At(bytes, 20), 1u); // PCM
    EXPECT_EQ(Uint16At(bytes, 22), pcm.channels);
    EXPECT_EQ(Uint32At(bytes, 24), static_cast<std::uint32_t>(pcm.sampleRate));
    // Bytes per second: 44100 * 4 = 176400 for the stereo case, 22050 * 1 for the mono one.
    EXPECT_EQ(Uint32At(bytes, 28), static_cast<std::uint32_t>(pcm.sampleRate) * blockAlign);
    EXPECT_EQ(Uint16At(bytes, 32), blockAlign);
    EXPECT_EQ(Uint16At(bytes, 34), pcm.bits);
    EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
    const std::uint32_t dataBytes = Uint32At(bytes, 40);
    EXPECT_EQ(dataBytes, expected.size())
        << "frames: " << dataBytes / blockAlign << " of " << expected.size() / blockAlign;
    // RIFF chunks are padded to an even length. The pad byte counts in the file and RIFF sizes but
    // not in the data chunk's own; only the 8-bit mono case, with one byte a frame, can need it.
    const std::uint32_t padBytes = dataBytes % 2;
    // The RIFF size leaves out its own first 8 bytes, hence 36 and not 44. With 101 data bytes it
    // would be 36 + 101 + 1 = 138, in a file of 146.
    EXPECT_EQ(Uint32At(bytes, 4), 36u + dataBytes + padBytes);
    ASSERT_EQ(bytes.size(), 44u + dataBytes + padBytes);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin() + 44)) << "the PCM differs";
    const std::string frames = std::to_string(expected.size() / blockAlign);
    EXPECT_NE(result.standardOutput.find("wrote " + frames + " frames"), std::string::npos)
        << result.standardOutput;
}

INSTANTIATE_TEST_SUITE_P(Formats, WavOutput,
                         ::testing::Values(WavCase{"Stereo16BitAt44100", {44100, 2, 16}},
                                           WavCase{"Mono8BitAt22050", {22050, 1, 8}}),
                         [](const ::testing::TestParamInfo<WavCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(Player, DescribesTitleDurationFormatAndSongMessage)
{
    module_writer::ModuleDescription description =
        module_writer::SimpleModule(ModuleFormat::It, 16, 6, 125); // 1.92 s
    description.title = "Described";
    // The message's lines end in a bare '\r'. Since the comparison strips every '\r', a player
    // that passed them through would show "First lineSecond line" and fail.
    description.songMessage = "First line\rSecond line\r";
    const std::string module = module_writer::WriteModuleFile(description, folder_.Path(), "described.it");

    const ProgramResult result = RunPlayer(L"--info " + Quoted(WideFromAnsi(module)));

    ASSERT_EQ(result.exitCode, 0u) << result.standardError;
    // The 1.92 s are cut to whole seconds, not rounded, and the final '\r' of the message adds no
    // empty line. No settings are written in this test, so the format shown is the default one.
    EXPECT_EQ(WithoutCarriageReturns(result.standardOutput), "Title:    Described\n"
                                                             "Duration: 0:01\n"
                                                             "Format:   44100 Hz, 16-bit, stereo\n"
                                                             "Message:\n"
                                                             "  First line\n"
                                                             "  Second line\n");
}

TEST_F(Player, PlaysToTheDefaultAudioDeviceUntilTheEnd)
{
    const std::string module = WriteModule(ModuleFormat::Mod, "tune.mod"); // 0.24 s in real time

    // With neither --wav nor --info the player plays the file, and it must end by itself with exit
    // code 0.
    const ProgramResult result = RunPlayer(Quoted(WideFromAnsi(module)));

    ASSERT_EQ(result.exitCode, 0u) << result.standardError;
    EXPECT_NE(result.standardOutput.find("playing to the default audio device"), std::string::npos)
        << result.standardOutput;
}

} // namespace
