// tralmo_player --mf: the same module through Media Foundation gives the
// same WAV file, the same description and the same exit codes as through
// DirectShow, and ends as late, with both DLLs registered in the test prefix.
#include "mf_test_support.h"
#include "module_writer.h"
#include "pcm_comparison.h"
#include "program_run.h"
#include "settings_key.h"
#include "song_modules.h"
#include "temp_folder.h"
#include "tralmo_registration.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using module_writer::ModuleFormat;

// Binary mode keeps the bytes as they are on disk, without newline translation. A file that cannot
// be opened gives an empty vector rather than an error, so callers check the size before they
// trust a comparison or index past the header.
std::vector<char> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// GoogleTest builds a new fixture for each test, so the settings sandbox and the folder exist
// before SetUp registers the servers and last until after TearDown has removed them.
class PlayerThroughMediaFoundation : public ::testing::Test {
protected:
    void SetUp() override { RegisterBothServers(); }
    // This runs even when an ASSERT has left the test body early, so no registration carries over
    // into the next test. It also follows the test that has already dropped the Media Foundation
    // half itself.
    void TearDown() override { ForgetBothServers(); }

    // The arguments are appended as they stand after one space. Callers therefore quote each path
    // with Path and end each option string with a space before the next piece.
    static ProgramResult RunPlayer(const std::wstring& arguments)
    {
        return RunProgram(Quoted(WindowsPathOfBuildFile(TRALMO_PLAYER_UNIX_PATH)) + L" " + arguments);
    }

    std::string WriteModule(ModuleFormat format, const std::string& name)
    {
        // Eight rows at speed 3 and tempo 250 last 2.5 * 3 / 250 = 0.03 s each, 0.24 s in all,
        // which keeps the runs that play or render the module short.
        module_writer::ModuleDescription description = module_writer::SimpleModule(format, 8, 3, 250);
        if (format == ModuleFormat::It) {
            // The carriage return splits the message into two lines; the description test looks
            // for the second one in the output.
            description.songMessage = "A message\rin two lines";
        }
        return module_writer::WriteModuleFile(description, folder_.Path(), name);
    }

    static std::wstring Path(const std::string& path) { return Quoted(WideFromAnsi(path)); }

    SettingsKeySandbox settings_;
    fixtures::TempFolder folder_;
};

TEST_F(PlayerThroughMediaFoundation, WritesTheWavFileDirectShowWrites)
{
    for (ModuleFormat format : {ModuleFormat::It, ModuleFormat::Xm, ModuleFormat::S3m, ModuleFormat::Mod}) {
        const std::string extension = module_writer::ExtensionOf(format);
        SCOPED_TRACE(extension);
        const std::string module = WriteModule(format, "module" + extension);
        // The extension is part of each output name, so no format overwrites the files of another
        // in the shared folder.
        const std::string throughMf = folder_.File("mf" + extension + ".wav");
        const std::string throughDs = folder_.File("ds" + extension + ".wav");
        const ProgramResult mf =
            RunPlayer(L"--mf --rate 22050 --mono --wav " + Path(throughMf) + L" " + Path(module));
        EXPECT_EQ(mf.exitCode, 0u) << mf.standardError;
        const ProgramResult ds =
            RunPlayer(L"--rate 22050 --mono --wav " + Path(throughDs) + L" " + Path(module));
        EXPECT_EQ(ds.exitCode, 0u) << ds.standardError;
        const std::vector<char> mfBytes = ReadFileBytes(throughMf);
        // A WAV header takes 44 bytes, so a larger file holds at least some sound. Without this
        // check, two empty results could pass as equal.
        EXPECT_GT(mfBytes.size(), 44u);
        EXPECT_TRUE(fixtures::SamePcm(mfBytes, ReadFileBytes(throughDs)));
    }
}

TEST_F(PlayerThroughMediaFoundation, DescribesTheModuleAsDirectShowDoes)
{
    const std::string module = WriteModule(ModuleFormat::It, "module.it");
    const ProgramResult mf = RunPlayer(L"--mf --info --voices 8 " + Path(module));
    const ProgramResult ds = RunPlayer(L"--info --voices 8 " + Path(module));
    EXPECT_EQ(mf.exitCode, 0u) << mf.standardError;
    // The words searched for come after the line break, so finding them shows that the message was
    // not cut at its first line.
    EXPECT_NE(mf.standardOutput.find("in two lines"), std::string::npos) << mf.standardOutput;
    EXPECT_EQ(mf.standardOutput, ds.standardOutput);
}

// 8 min 19 s (206 rows of 2.42 s): the filter's media time would say 8:17.
// Both back-ends give its play time as the duration, and the same end.
TEST_F(PlayerThroughMediaFoundation, ShowsALongModulesLengthAndEndAsDirectShowDoes)
{
    // A row lasts 2.5 * 31 / 32 = 2.421875 s, and 206 rows make 498.9 s, or 8 min 18.9 s, which
    // the player must show rounded up as 8:19.
    const std::string module = module_writer::WriteModuleFile(
        module_writer::SimpleModule(ModuleFormat::It, 206, 31, 32), folder_.Path(), "long.it");
    const ProgramResult mfInfo = RunPlayer(L"--mf --info " + Path(module));
    const ProgramResult dsInfo = RunPlayer(L"--info " + Path(module));
    EXPECT_EQ(mfInfo.exitCode, 0u) << mfInfo.standardError;
    EXPECT_NE(mfInfo.standardOutput.find("Duration: 8:19\n"), std::string::npos) << mfInfo.standardOutput;
    EXPECT_EQ(mfInfo.standardOutput, dsInfo.standardOutput);

    // The low mono rate keeps the files of this long module small: about 4 million frames instead
    // of 22 million at 44100 Hz.
    const std::wstring options = L"--rate 8000 --mono --wav ";
    const ProgramResult mf = RunPlayer(L"--mf " + options + Path(folder_.File("mf.wav")) + L" " + Path(module));
    const ProgramResult ds = RunPlayer(options + Path(folder_.File("ds.wav")) + L" " + Path(module));
    EXPECT_EQ(mf.exitCode, 0u) << mf.standardError;
    EXPECT_EQ(ds.exitCode, 0u) << ds.standardError;
    // "wrote N frames (M:SS)": the last position, from the PCM written.
    const auto wrote = [](const std::string& text) {
        // The text is cut before " to " because the output file names, mf.wav and ds.wav, differ
        // between the runs. Output without "wrote " gives an empty string.
        const std::size_t start = text.find("wrote ");
        return start == std::string::npos ? std::string() : text.substr(start, text.find(" to ", start) - start);
    };
    // Finding the time here also ensures that the equality below does not merely compare two empty
    // strings.
    EXPECT_NE(wrote(ds.standardOutput).find("(8:19)"), std::string::npos) << ds.standardOutput;
    EXPECT_EQ(wrote(mf.standardOutput), wrote(ds.standardOutput));
    EXPECT_NE(ds.standardOutput.find("duration 8:19"), std::string::npos) << ds.standardOutput;
    EXPECT_NE(mf.standardOutput.find("duration 8:19"), std::string::npos) << mf.standardOutput;
}

TEST_F(PlayerThroughMediaFoundation, PlaysToTheAudioDeviceToTheEnd)
{
    const std::string module = WriteModule(ModuleFormat::Xm, "module.xm");
    const ProgramResult result = RunPlayer(L"--mf " + Path(module));
    EXPECT_EQ(result.exitCode, 0u) << result.standardError;
    EXPECT_NE(result.standardOutput.find("playing to the default audio device through Media Foundation"),
              std::string::npos)
        << result.standardOutput;
}

// Samples of 65536 frames (1.5 s) put the last of the sound a second or more
// ahead of the clock when the renderer has the end of the stream: the player
// ends only once that sound has been heard, not at EC_COMPLETE, through both
// back-ends. Its run can only be longer than the module, never shorter.
TEST_F(PlayerThroughMediaFoundation, EndsOnlyOnceTheLastSampleOfSixtyFiveThousandFramesHasBeenHeard)
{
    const std::string module = module_writer::WriteModuleFile(
        module_writer::SimpleModule(ModuleFormat::It, 24, 6, 120), folder_.Path(), "long.it"); // 3.0 s
    constexpr ULONGLONG kModuleMilliseconds = 3000;
    for (const wchar_t* backend : {L"", L"--mf "}) {
        SCOPED_TRACE(backend[0] == L'\0' ? "DirectShow" : "Media Foundation");
        // The measured time includes starting and ending the process, so only a lower bound can be
        // checked.
        const ULONGLONG startTick = GetTickCount64();
        const ProgramResult result = RunPlayer(std::wstring(backend) + L"--buffer 65536 " + Path(module));
        const ULONGLONG tookMilliseconds = GetTickCount64() - startTick;

        // A failure here leaves the whole test, so the Media Foundation run is skipped if the
        // DirectShow one fails.
        ASSERT_EQ(result.exitCode, 0u) << result.standardError;
        // The timer's own granularity, and the module writer's rounding.
        EXPECT_GE(tookMilliseconds + 50, kModuleMilliseconds);
    }
}

TEST_F(PlayerThroughMediaFoundation, GivesTheExitCodesOfDirectShow)
{
    // The name ends in .it but the content is plain text, so exit code 3 must come from reading
    // the file, not from its extension.
    const std::string text = module_writer::WriteBytesFile({'n', 'o', 't', '\n'}, folder_.Path(), "text.it");
    const ProgramResult notModule = RunPlayer(L"--mf " + Path(text));
    EXPECT_EQ(notModule.exitCode, 3u) << notModule.standardError;
    const ProgramResult missing = RunPlayer(L"--mf " + Path(folder_.File("missing.it")));
    EXPECT_EQ(missing.exitCode, 2u) << missing.standardError;

    const std::string module = WriteModule(ModuleFormat::S3m, "module.s3m");
    // This has to come after the two runs above, which need the registration to reach their own
    // exit codes. The module is a valid one, so that only the lost registration can explain exit
    // code 4.
    ForgetMediaFoundationRegistration();
    const ProgramResult unregistered = RunPlayer(L"--mf --info " + Path(module));
    EXPECT_EQ(unregistered.exitCode, 4u) << unregistered.standardError;
    EXPECT_NE(unregistered.standardError.find(".s3m"), std::string::npos) << unregistered.standardError;
}

// A module of three songs: --info lists them, --subsong N and --all-songs
// play them (through Media Foundation, whatever the back-end asked for),
// and a song past the last is a usage error.
TEST_F(PlayerThroughMediaFoundation, ListsAndPlaysEachSongOfAModule)
{
    const module_writer::SongModule songs = module_writer::SongModules(ModuleFormat::It)[1];
    const std::string module = module_writer::WriteModuleFile(songs.description, folder_.Path(), "songs.it");

    const ProgramResult info = RunPlayer(L"--info " + Path(module));
    EXPECT_EQ(info.exitCode, 0u) << info.standardError;
    // The duration shown is that of one song, not the sum of the three.
    EXPECT_NE(info.standardOutput.find("Duration: 0:02\nSongs:    3\n  1  0:02\n  2  0:01\n  3  0:02\n"),
              std::string::npos)
        << info.standardOutput;

    // Gathers the expected sound of each song in playing order, as the reference for the
    // --all-songs run below.
    std::vector<std::uint8_t> all;
    for (int song = 0; song < 3; ++song) {
        SCOPED_TRACE(song + 1);
        const std::string wav = folder_.File("song" + std::to_string(song + 1) + ".wav");
        const ProgramResult played = RunPlayer(L"--subsong " + std::to_wstring(song + 1) + L" --wav " +
                                               Path(wav) + L" " + Path(module));
        EXPECT_EQ(played.exitCode, 0u) << played.standardError;
        EXPECT_NE(played.standardOutput.find("song " + std::to_string(song + 1) + " of 3"), std::string::npos)
            << played.standardOutput;
        // The reference is rendered directly from the song's start order, without the player. No
        // format options are passed to the player, so its default output must match a default
        // PcmFormat.
        const std::vector<std::uint8_t> expected =
            RenderSongWithDumb(module, PcmFormat{}, songs.startOrders[song]);
        const std::vector<char> bytes = ReadFileBytes(wav);
        // The size must be settled first: std::equal reads as many bytes after the header as were
        // expected and would run past the end of a shorter file.
        ASSERT_EQ(bytes.size(), 44 + expected.size());
        // The cast matters where char is signed: the byte 0x80 would be read as -128 and never
        // equal 128.
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin() + 44,
                               [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }));
        all.insert(all.end(), expected.begin(), expected.end());
    }
    const std::string wav = folder_.File("all.wav");
    const ProgramResult played = RunPlayer(L"--all-songs --wav " + Path(wav) + L" " + Path(module));
    EXPECT_EQ(played.exitCode, 0u) << played.standardError;
    EXPECT_NE(played.standardOutput.find("all 3 songs in a row"), std::string::npos) << played.standardOutput;
    const std::vector<char> bytes = ReadFileBytes(wav);
    // One header and exactly the sum of the songs: a gap between songs or a second header would
    // change the size.
    ASSERT_EQ(bytes.size(), 44 + all.size());
    EXPECT_TRUE(std::equal(all.begin(), all.end(), bytes.begin() + 44,
                           [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }));

    // The first number past the end, to test the limit itself; usage errors have exit code 1,
    // apart from the codes 2 to 4 above.
    const ProgramResult past = RunPlayer(L"--subsong 4 " + Path(module));
    EXPECT_EQ(past.exitCode, 1u);
    EXPECT_NE(past.standardError.find("holds 3 songs; --subsong takes 1 to 3"), std::string::npos)
        << past.standardError;
}

} // namespace
