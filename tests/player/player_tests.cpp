// tralmo_player as its users see it: its exit codes and one-line messages,
// the WAV file it writes, its description of a module and playback to the
// (null) audio device, with tralmo.dll registered in the test prefix.
#include "dumb_reference.h"
#include "filter_settings.h"
#include "mf_test_support.h"
#include "module_writer.h"
#include "program_run.h"
#include "registry_probe.h"
#include "settings_key.h"
#include "system_code_page.h"
#include "temp_folder.h"
#include "tralmo_registration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using module_writer::ModuleFormat;

// {11111111-2222-3333-4444-555555555555}: no class of ours, nor anyone's.
const char kUnregisteredClsid[] = "{11111111-2222-3333-4444-555555555555}";

// The player's own lines; Wine and ALSA may add theirs on the same stream.
std::vector<std::string> PlayerLines(const std::string& output)
{
    std::vector<std::string> lines;
    std::istringstream stream(output);
    std::string line;
    // Only the line feed is taken off, so a carriage return before it stays in the line, where a
    // test can look for it.
    while (std::getline(stream, line)) {
        if (line.rfind("tralmo_player:", 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// vector and no error, so tests check the size before they index into the result.
std::vector<std::uint8_t> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads a little-endian number, as RIFF stores them: 44 AC 00 00 is 0x44 + 0xAC * 256 = 44100. The
// top byte is widened to unsigned before its shift, because 0x80 or more shifted by 24 does not
// fit a signed int. The caller makes sure that offset + 3 lies within the bytes.
std::uint32_t Uint32At(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
           static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

// Little-endian like Uint32At, so 10 00 is 16; offset + 1 must lie within the bytes.
std::uint16_t Uint16At(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

// Filled by position in the tests, so the order of the fields matters: {44100, 2, 16} is 44100 Hz,
// stereo, 16-bit.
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
    fixtures::DumbReferenceSettings settings;
    settings.sampleRate = pcm.sampleRate;
    settings.channels = pcm.channels;
    settings.bits = pcm.bits;
    const fixtures::DumbReference reference = fixtures::RenderWithDumbReference(path, settings);
    // An ASSERT cannot be used in a function that returns a value, so after a failed load the test
    // goes on with whatever bytes the reference holds.
    EXPECT_TRUE(reference.loaded) << "DUMB does not load " << path;
    return reference.bytes;
}

// Runs the player as a program of its own against a fresh registration of the filter. Tests
// arrange files, registry values and environment variables first, then call RunPlayer and judge
// the exit code, the two output streams and the files left behind.
class Player : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clearing first keeps a registration left by an earlier, broken-off run from deciding the
        // result.
        ForgetTralmoRegistration();
        // The argument says whether to unregister, so false registers. A fatal failure here makes
        // GoogleTest skip the test's body, while TearDown still runs.
        ASSERT_EQ(RunRegsvr32(false), 0u);
    }
    void TearDown() override { ForgetTralmoRegistration(); }

    // Only the program's path is quoted here. The arguments are passed on as they stand, so
    // callers quote each file name that may hold spaces.
    static ProgramResult RunPlayer(const std::wstring& arguments)
    {
        return RunProgram(Quoted(WindowsPathOfBuildFile(TRALMO_PLAYER_UNIX_PATH)) + L" " + arguments);
    }

    std::string WriteModule(ModuleFormat format, const std::string& name)
    {
        // Eight rows at speed 3 and tempo 250 last 8 * 3 * 2.5 / 250 = 0.24 s, which keeps the
        // tests quick even when the module is played in real time.
        return module_writer::WriteModuleFile(module_writer::SimpleModule(format, 8, 3, 250), folder_.Path(),
                                              name);
    }

    // The filters the player makes write their settings back when they go.
    SettingsKeySandbox settings_;
    // Members go after the test's local objects, so a WideNamedFiles in a test has deleted its
    // files before this folder is cleared.
    fixtures::TempFolder folder_;
};

enum class Backend { DirectShow, MediaFoundation };

// The words a back-end's messages put where the other's put theirs.
std::string Worded(std::string text, Backend backend)
{
    const bool directShow = backend == Backend::DirectShow;
    // The wording of the expected messages is written once and filled in for each back-end. The
    // '*' put in for Media Foundation's code is no literal text: HoldsInOrder reads it as a gap.
    const std::pair<std::string, std::string> words[] = {
        {"{reader}", directShow ? "source filter" : "byte-stream handler"},
        {"{framework}", directShow ? "DirectShow" : "Media Foundation"},
        {"{dll}", directShow ? "tralmo.dll" : "tralmo_mf.dll"},
        // Media Foundation's answer for a file nothing can play is its GStreamer glue's.
        {"{code}", directShow ? "0x80040218" : "*"},
    };
    for (const auto& [placeholder, word] : words) {
        // The search starts from the beginning after each replacement, so a placeholder may occur
        // more than once. It ends because none of the words contains a placeholder itself.
        for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder)) {
            text.replace(at, placeholder.size(), word);
        }
    }
    return text;
}

// Whether `line` holds the pieces of `expected` between its '*'s, in order.
bool HoldsInOrder(const std::string& line, const std::string& expected)
{
    // The next piece is looked for in the line from here on. The first piece may start anywhere
    // and text may follow the last one, so an expected message need not cover the whole line.
    std::size_t from = 0;
    std::size_t pieceStart = 0;
    for (;;) {
        const std::size_t star = expected.find('*', pieceStart);
        // Without a further star the length comes out far beyond the end of the string, and substr
        // then takes all that is left.
        const std::string piece = expected.substr(pieceStart, star - pieceStart);
        const std::size_t found = line.find(piece, from);
        if (found == std::string::npos) {
            return false;
        }
        // Going on behind the piece keeps two pieces from sharing characters. With "(*) y" and the
        // line "x (0x1) y", "(" is found at 2, the search goes on from 3, and ") y" is found at 6.
        // Taking the earliest place for each piece leaves the most room for those after it, so no
        // going back is needed.
        from = found + piece.size();
        if (star == std::string::npos) {
            return true;
        }
        pieceStart = star + 1;
    }
}

enum class CaseBackends {
    Both,
    DirectShowOnly, // a case of DirectShow's own registration
    // DirectShow finds the filter by the file's bytes where Media Foundation
    // knows the extension only: through DirectShow the file plays.
    MediaFoundationOnly,
};

// The name does two jobs: it becomes part of the test's name, so it may hold letters and digits
// only, and Arrange picks the preparation by it. A new case needs a branch there too, since a name
// that matches none gets the registry and file of ClassNotInstalled.
struct FailureCase {
    const char* name;
    int expectedExit;
    const char* expectedMessage; // with the back-end's words as {placeholders}; '*' stands for any text
    CaseBackends backends;
};

// Each test is one failure case through one back-end. The case gives the exit code and the
// message, the back-end decides what is registered, which words the message uses and whether --mf
// is passed.
class PlayerFailure : public Player, public ::testing::WithParamInterface<std::tuple<FailureCase, Backend>> {
protected:
    void SetUp() override
    {
        Player::SetUp();
        // The Media Foundation server is registered on top of tralmo.dll and only for its own
        // cases, so the DirectShow cases run with the filter alone.
        if (GetBackend() == Backend::MediaFoundation) {
            ForgetMediaFoundationRegistration();
            ASSERT_EQ(RegisterMediaFoundationServer(false), 0u);
        }
    }
    void TearDown() override
    {
        // This runs for both back-ends, also for cases that never registered the server or have
        // already taken the registration away.
        ForgetMediaFoundationRegistration();
        Player::TearDown();
    }

    const FailureCase& Case() const { return std::get<0>(GetParam()); }
    Backend GetBackend() const { return std::get<1>(GetParam()); }

    // The player's arguments for the case, with the files and the registry as
    // the case needs them.
    std::wstring Arrange()
    {
        // Held as a std::string so that the comparisons below compare the text and not two
        // pointers.
        const std::string name = Case().name;
        if (name == "MissingFile") {
            return Quoted(WideFromAnsi(folder_.File("missing.it")));
        }
        if (name == "FolderNamedLikeAModule") {
            const std::string folder = folder_.File("folder.it");
            // The folder's name ends like a module's, so the refusal has to come from what the
            // path is and not from its extension.
            EXPECT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
            return Quoted(WideFromAnsi(folder));
        }
        // The extension is one the reader is registered for, so the reader is found and it is the
        // content that gets refused. NeitherModuleNorMedia has the same content under .txt, where
        // no reader is registered and the message says so.
        if (name == "NotAModule") {
            return Quoted(WideFromAnsi(
                module_writer::WriteBytesFile({'h', 'e', 'l', 'l', 'o'}, folder_.Path(), "hello.it")));
        }
        if (name == "NeitherModuleNorMedia") {
            return Quoted(WideFromAnsi(
                module_writer::WriteBytesFile({'h', 'e', 'l', 'l', 'o'}, folder_.Path(), "hello.txt")));
        }
        // The content is a real .xm module, which is how the message can name the extension to
        // rename the file to.
        if (name == "ModuleWithAnotherExtension") {
            return Quoted(WideFromAnsi(WriteModule(ModuleFormat::Xm, "tune.bin")));
        }
        // The module itself is good in both WAV cases, so the place to write to is the only thing
        // that can fail.
        if (name == "WavIntoAMissingFolder") {
            return L"--wav " + Quoted(WideFromAnsi(folder_.File("nowhere\\out.wav"))) + L" " +
                   Quoted(WideFromAnsi(WriteModule(ModuleFormat::It, "tune.it")));
        }
        if (name == "WavOntoAFolder") {
            return L"--wav " + Quoted(WideFromAnsi(folder_.Path())) + L" " +
                   Quoted(WideFromAnsi(WriteModule(ModuleFormat::It, "tune.it")));
        }
        if (name == "FilterNotRegistered") {
            // SetUp has registered the reader of this back-end, and the case begins by undoing
            // that. Regsvr32 is called here with true, to unregister.
            if (GetBackend() == Backend::DirectShow) {
                EXPECT_EQ(RunRegsvr32(true), 0u);
            } else {
                ForgetMediaFoundationRegistration();
            }
            return Quoted(WideFromAnsi(WriteModule(ModuleFormat::It, "tune.it")));
        }
        // ClassNotInstalled: the extension names a class that nobody registered.
        WriteRegistryString(HKEY_CLASSES_ROOT, MediaTypeExtensionKey(".xm"), "Source Filter",
                            kUnregisteredClsid);
        return Quoted(WideFromAnsi(WriteModule(ModuleFormat::Xm, "tune.xm")));
    }
};

TEST_P(PlayerFailure, SaysWhatIsWrongInOneLineAndExitsNonzero)
{
    // Arranging comes before the run because it also creates the files and changes the registry;
    // the string it returns is only part of its work.
    const std::wstring arguments = Arrange();

    // DirectShow is what the player uses when it is not told otherwise, so only Media Foundation
    // needs an option.
    const ProgramResult result =
        RunPlayer((GetBackend() == Backend::MediaFoundation ? L"--mf " : L"") + arguments);

    EXPECT_EQ(result.exitCode, static_cast<DWORD>(Case().expectedExit));
    const std::vector<std::string> lines = PlayerLines(result.standardError);
    // Fatal, since lines[0] is read below. It also holds the player to a single line per failure.
    ASSERT_EQ(lines.size(), 1u) << result.standardError;
    const std::string expected = Worded(Case().expectedMessage, GetBackend());
    EXPECT_TRUE(HoldsInOrder(lines[0], expected)) << lines[0] << "\nexpected: " << expected;
    EXPECT_EQ(lines[0].find('\r'), std::string::npos) << "lines end in a bare line feed";
    // A failed run says everything on the error stream, so a script reading the output gets
    // nothing from it.
    EXPECT_EQ(result.standardOutput, "");
}

// The exit code tells the kind of failure: 2 for a path that is no file, 3 for a file that cannot
// be played, 4 for a reader that is not registered or not installed, 5 for a WAV file that cannot
// be written. Code 1 is kept for command lines, which have tests of their own below.
const FailureCase kFailureCases[] = {
    {"MissingFile", 2, "missing.it: no such file", CaseBackends::Both},
    {"FolderNamedLikeAModule", 2, "folder.it is a folder, not a file", CaseBackends::Both},
    {"NotAModule", 3, "hello.it is not a module that the {reader} can read", CaseBackends::Both},
    {"NeitherModuleNorMedia", 3,
     "hello.txt is not a module, nor a file {framework} can play ({code}); the {reader} is registered for "
     ".it, "
     ".xm, .s3m and .mod files, not .txt",
     CaseBackends::Both},
    {"ModuleWithAnotherExtension", 3,
     "tune.bin looks like a module (its content is that of a .xm file), but the {reader} is registered for "
     ".it, "
     ".xm, .s3m and .mod files, not .bin: rename it to end in .xm",
     CaseBackends::MediaFoundationOnly},
    {"WavIntoAMissingFolder", 5, "out.wav: there is no folder ", CaseBackends::Both},
    {"WavOntoAFolder", 5, ": it is a folder", CaseBackends::Both},
    {"FilterNotRegistered", 4, "no {reader} is registered for .it files: register {dll} with regsvr32",
     CaseBackends::Both},
    {"ClassNotInstalled", 4,
     "registered for .xm files, {11111111-2222-3333-4444-555555555555}, is not installed",
     CaseBackends::DirectShowOnly},
};

// Every case through each back-end it is a failure of.
std::vector<std::tuple<FailureCase, Backend>> FailureCasesOfBothBackends()
{
    std::vector<std::tuple<FailureCase, Backend>> cases;
    for (const FailureCase& failureCase : kFailureCases) {
        // Each condition leaves out only the cases that belong to the other back-end alone, so a
        // case marked Both is added twice. The seven such cases and the two single ones give 7 * 2
        // + 2 = 16 tests.
        if (failureCase.backends != CaseBackends::MediaFoundationOnly) {
            cases.emplace_back(failureCase, Backend::DirectShow);
        }
        if (failureCase.backends != CaseBackends::DirectShowOnly) {
            cases.emplace_back(failureCase, Backend::MediaFoundation);
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerFailure, ::testing::ValuesIn(FailureCasesOfBothBackends()),
                         [](const ::testing::TestParamInfo<std::tuple<FailureCase, Backend>>& info) {
                             // GoogleTest wants unique names of letters and digits. The back-end's
                             // suffix keeps the two runs of one case apart, as in
                             // MissingFileThroughDirectShow and MissingFileThroughMediaFoundation.
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Backend::DirectShow
                                         ? "ThroughDirectShow"
                                         : "ThroughMediaFoundation");
                         });

// The files named here are never created. Exit code 1, where a missing file gives 2, shows that
// the command line is judged before any file is looked for.
TEST_F(Player, RefusesACommandLineItDoesNotUnderstandInOneLine)
{
    struct Case {
        const wchar_t* arguments;
        const char* reason;
    };
    // The values lie outside the allowed ranges, some by just one: quality 3 where 2 is the
    // highest, song 0 where 1 is the first. The -5 after --volume is still taken as its value in
    // spite of the dash, so the message is about the range and not about an unknown option.
    const Case cases[] = {
        {L"--loud tune.it", "unknown option --loud"},
        {L"tune.it --wav", "--wav needs the name of the file to write"},
        {L"", "no file given"},
        {L"one.it two.it", "only one file can be played at a time"},
        {L"--info --wav out.wav tune.it", "--info and --wav cannot be combined"},
        {L"--rate 5 tune.it", "--rate takes a rate in frames per second, 1000 to 768000"},
        {L"--quality 3 tune.it", "--quality takes 0 (none), 1 (linear) or 2 (cubic), 0 to 2"},
        {L"tune.it --voices", "--voices takes the most voices mixed at once, 1 to 256"},
        {L"--volume -5 tune.it", "--volume takes a gain in percent, 0 to 800"},
        {L"--subsong 0 tune.it", "--subsong takes a song's number, from 1"},
        {L"--subsong 2 --all-songs tune.it", "--subsong and --all-songs cannot be combined"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.reason);
        const ProgramResult result = RunPlayer(testCase.arguments);

        EXPECT_EQ(result.exitCode, 1u);
        // The whole stream is compared, not just the player's own lines, so nothing else may be
        // written to it before the refusal.
        EXPECT_EQ(result.standardError,
                  "tralmo_player: " + std::string(testCase.reason) + " (--help lists the options)\n");
        EXPECT_EQ(result.standardOutput, "");
    }
}

TEST_F(Player, RefusesToWriteTheWavFileOverTheModule)
{
    const std::string module = WriteModule(ModuleFormat::It, "tune.it");
    // Kept from before the first run, so that both runs are measured against the module as it was
    // written.
    const std::vector<std::uint8_t> moduleBytes = ReadFileBytes(module);
    // The same file, also when spelled another way.
    for (const std::string& wav : {module, folder_.Path() + "\\.\\TUNE.IT"}) {
        // The second spelling adds a "." folder and changes the case of the name. Comparing the
        // two paths as text would miss it, though Windows opens the same file.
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

// DirectShow's graph finds the source filter by the module's signature when
// the extension says nothing.
TEST_F(Player, PlaysAModuleWhoseNameSaysNothingThroughDirectShow)
{
    const std::string module = WriteModule(ModuleFormat::It, "tune.bin");
    const std::string wav = folder_.File("tune.wav");

    const ProgramResult result =
        RunPlayer(L"--wav " + Quoted(WideFromAnsi(wav)) + L" " + Quoted(WideFromAnsi(module)));

    ASSERT_EQ(result.exitCode, 0u) << result.standardError;
    // The test writes no settings, so the player runs with the defaults: 44100 Hz, stereo, 16-bit.
    const std::vector<std::uint8_t> expected = RenderWithDumb(module, {44100, 2, 16});
    const std::vector<std::uint8_t> bytes = ReadFileBytes(wav);
    // The header takes 44 bytes: 12 for RIFF and WAVE, 24 for the format chunk, 8 for the head of
    // the data chunk. Stereo 16-bit frames have four bytes, so there is never a pad byte. The size
    // is checked first because std::equal below reads as many bytes as expected holds.
    ASSERT_EQ(bytes.size(), 44u + expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin() + 44)) << "the PCM differs";
}

struct WavCase {
    const char* name;
    PcmSettings pcm;
    // The rate is moved up from pcm's until the data is an odd number of
    // bytes, which a RIFF chunk must pad with one byte.
    bool oddBytes = false;
};

class WavOutput : public Player, public ::testing::WithParamInterface<WavCase> {};

// The reference is rendered first, since the odd-length case must settle its sample rate before
// that rate goes into the registry. Then the player writes the WAV file, and header, data and
// printed frame count are all checked against the reference.
TEST_P(WavOutput, HoldsExactlyWhatTheModuleRenders)
{
    PcmSettings pcm = GetParam().pcm;
    // Long enough for several buffers, short enough to stay quick.
    const std::string module = module_writer::WriteModuleFile(
        module_writer::SimpleModule(ModuleFormat::It, 32, 3, 200), folder_.Path(), "tune.it");
    std::vector<std::uint8_t> expected = RenderWithDumb(module, pcm);
    // Another rate gives another number of frames, and with mono 8-bit a frame is one byte, so the
    // length turns odd sooner or later. At most 64 higher rates are tried, from 22050 up to 22114.
    // Formats with an even frame size could never get there.
    while (GetParam().oddBytes && expected.size() % 2 == 0 &&
           pcm.sampleRate < GetParam().pcm.sampleRate + 64) {
        ++pcm.sampleRate;
        expected = RenderWithDumb(module, pcm);
    }
    if (GetParam().oddBytes) {
        // Without this the case could pass on an even length and never test the pad byte.
        ASSERT_EQ(expected.size() % 2, 1u)
            << "no rate near " << GetParam().pcm.sampleRate << " gives an odd length";
    }
    // The format reaches the player through the settings key here, not through options. The rate
    // must be the one the loop ended on, or the reference and the file would differ.
    SettingsKeySandbox::WriteDword("SampleRate", static_cast<DWORD>(pcm.sampleRate));
    SettingsKeySandbox::WriteDword("Mono", pcm.channels == 1 ? 1 : 0);
    SettingsKeySandbox::WriteDword("8Bit", pcm.bits == 8 ? 1 : 0);
    const std::string wav = folder_.File("tune.wav");

    const ProgramResult result =
        RunPlayer(L"--wav " + Quoted(WideFromAnsi(wav)) + L" " + Quoted(WideFromAnsi(module)));

    ASSERT_EQ(result.exitCode, 0u) << result.standardError;
    // The module lasts 32 * 3 * 2.5 / 200 = 1.2 s. That is about 26460 bytes at 22050 Hz in mono
    // 8-bit, the smallest format, and so well above the 12288 asked for.
    ASSERT_GT(expected.size(), 3u * 4096u);
    const std::vector<std::uint8_t> bytes = ReadFileBytes(wav);
    // Everything below reads the header by fixed offsets, the last of them the four bytes from 40
    // on.
    ASSERT_GE(bytes.size(), 44u);
    // The bytes of one frame over all channels: 2 * 16 / 8 = 4 for stereo 16-bit, 1 * 8 / 8 = 1
    // for mono 8-bit.
    const std::uint16_t blockAlign = static_cast<std::uint16_t>(pcm.channels * pcm.bits / 8);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    // Sixteen bytes is the length of a plain PCM format chunk without an extension. The fixed
    // offsets below depend on it.
    EXPECT_EQ(Uint32At(bytes, 16), 16u);
    EXPECT_EQ(Uint16At(bytes, 20), 1u); // PCM
    EXPECT_EQ(Uint16At(bytes, 22), pcm.channels);
    EXPECT_EQ(Uint32At(bytes, 24), static_cast<std::uint32_t>(pcm.sampleRate));
    // Bytes per second, so 44100 * 4 = 176400 for stereo 16-bit.
    EXPECT_EQ(Uint32At(bytes, 28), static_cast<std::uint32_t>(pcm.sampleRate) * blockAlign);
    EXPECT_EQ(Uint16At(bytes, 32), blockAlign);
    EXPECT_EQ(Uint16At(bytes, 34), pcm.bits);
    EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
    const std::uint32_t dataBytes = Uint32At(bytes, 40);
    EXPECT_EQ(dataBytes, expected.size())
        << "frames: " << dataBytes / blockAlign << " of " << expected.size() / blockAlign;
    // The data chunk's own size leaves the pad byte out, while the RIFF size and the file include
    // it. Five bytes of data would give a data size of 5, a RIFF size of 36 + 5 + 1 = 42 and a
    // file of 50 bytes.
    const std::uint32_t padBytes = dataBytes % 2;
    EXPECT_EQ(Uint32At(bytes, 4), 36u + dataBytes + padBytes);
    ASSERT_EQ(bytes.size(), 44u + dataBytes + padBytes);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin() + 44)) << "the PCM differs";
    if (padBytes != 0) {
        EXPECT_EQ(bytes.back(), 0u) << "the pad byte";
    }
    // The player reports frames, not bytes, hence the division by the size of one frame.
    const std::string frames = std::to_string(expected.size() / blockAlign);
    EXPECT_NE(result.standardOutput.find("wrote " + frames + " frames"), std::string::npos)
        << result.standardOutput;
}

INSTANTIATE_TEST_SUITE_P(Formats, WavOutput,
                         ::testing::Values(WavCase{"Stereo16BitAt44100", {44100, 2, 16}},
                                           WavCase{"Mono8BitAt22050", {22050, 1, 8}},
                                           WavCase{"Mono8BitOfAnOddLength", {22050, 1, 8}, true}),
                         [](const ::testing::TestParamInfo<WavCase>& info) {
                             return std::string(info.param.name);
                         });

// The whole output is compared, so a new line, another order or another default setting has to be
// entered here as well. The settings shown are the defaults, as the test writes none.
TEST_F(Player, DescribesTitleDurationFormatSongMessageAndSettings)
{
    module_writer::ModuleDescription description =
        module_writer::SimpleModule(ModuleFormat::It, 16, 6, 125); // 1.92 s
    description.title = "Described   ";                            // padded, as trackers store titles
    // Two carriage returns in a row leave an empty line between the texts, while the one at the
    // end adds no line of its own.
    description.songMessage = "First line\r\rSecond line\r";
    const std::string module = module_writer::WriteModuleFile(description, folder_.Path(), "described.it");

    const ProgramResult result = RunPlayer(L"--info " + Quoted(WideFromAnsi(module)));

    ASSERT_EQ(result.exitCode, 0u) << result.standardError;
    // Bare line feeds on a pipe; times rounded to the nearest second.
    EXPECT_EQ(result.standardOutput, "Title:    Described\n"
                                     "Duration: 0:02\n"
                                     "Format:   44100 Hz, 16-bit, stereo\n"
                                     "Message:\n"
                                     "  First line\n"
                                     "\n"
                                     "  Second line\n"
                                     "Settings:\n"
                                     "  SampleRate         44100\n"
                                     "  ItMaxToMix         256\n"
                                     "  Volume             100\n"
                                     "  ResamplingQuality  2\n"
                                     "  BufferSize         4096\n"
                                     "  InitialRunthrough  1\n"
                                     "  LoopedPlayback     0\n"
                                     "  Mono               0\n"
                                     "  8Bit               0\n");
}

// Bytes above ASCII in a title and a song message are the ANSI code page's
// characters, printed in UTF-8; LF and CR LF break lines as CR does.
TEST_F(Player, PrintsTextsAboveAsciiAsTheAnsiCodePageReadsThem)
{
    module_writer::ModuleDescription description = module_writer::SimpleModule(ModuleFormat::It, 16, 6, 125);
    // A hex escape runs on for as long as hex digits follow. The spaces here and the v in the
    // message below end theirs, so a changed text may need its literal split.
    description.title = "Caf\xE9 \xC0 la carte";
    description.songMessage = "na\xEFve\nline\r\nend";
    const std::string module = module_writer::WriteModuleFile(description, folder_.Path(), "texts.it");

    const ProgramResult result = RunPlayer(L"--info " + Quoted(WideFromAnsi(module)));

    ASSERT_EQ(result.exitCode, 0u) << result.standardError;
    // The expected text goes through the code page in force instead of being spelled out, so the
    // test holds whatever that code page is.
    const std::string title = fixtures::Utf8FromWide(fixtures::WideFromAnsi(description.title));
    const std::string firstLine = fixtures::Utf8FromWide(fixtures::WideFromAnsi("na\xEFve"));
    EXPECT_NE(result.standardOutput.find("Title:    " + title + "\n"), std::string::npos)
        << result.standardOutput;
    // CR LF has to count as one break: read as two, it would put an empty line between "line" and
    // "end".
    EXPECT_NE(result.standardOutput.find("Message:\n  " + firstLine + "\n  line\n  end\n"), std::string::npos)
        << result.standardOutput;
}

TEST_F(Player, HelpAndMessagesNameTheCommandAsInvoked)
{
    struct Case {
        const wchar_t* command; // TRALMO_PLAYER_COMMAND, or null for none
        const char* name;
    };
    for (const Case& testCase :
         {Case{nullptr, "tralmo_player"}, Case{L"scripts/play.sh", "scripts/play.sh"}}) {
        SCOPED_TRACE(testCase.name);
        // The player sees the variable by inheriting this process's environment, so it is set
        // before the runs. A null value removes it.
        SetEnvironmentVariableW(L"TRALMO_PLAYER_COMMAND", testCase.command);
        const ProgramResult help = RunPlayer(L"--help");
        const ProgramResult refused = RunPlayer(L"--loud");
        SetEnvironmentVariableW(L"TRALMO_PLAYER_COMMAND", nullptr);

        EXPECT_EQ(help.exitCode, 0u);
        // Position 0 makes this a check of how the text begins; the list of options that follows
        // is left open.
        EXPECT_EQ(
            help.standardOutput.rfind("usage: " + std::string(testCase.name) + " [options] [FILE]\n", 0), 0u)
            << help.standardOutput;
        EXPECT_EQ(refused.standardError.rfind(std::string(testCase.name) + ": unknown option --loud", 0), 0u)
            << refused.standardError;
    }
}

TEST_F(Player, PlaysToTheDefaultAudioDeviceUntilTheEndAndSaysWhichItIs)
{
    const std::string module = WriteModule(ModuleFormat::Mod, "tune.mod"); // 0.24 s in real time
    struct Case {
        const wchar_t* nullAudio; // TRALMO_NULL_AUDIO, or null for none
        const char* heading;
    };
    // The module is played to its end in both runs. What differs is the heading, by which a user
    // can tell why nothing is heard.
    for (const Case& testCase : {Case{nullptr, "  playing to the default audio device\n"},
                                 Case{L"1", "  playing to a null audio device (no sound card found)\n"}}) {
        SCOPED_TRACE(testCase.heading);
        SetEnvironmentVariableW(L"TRALMO_NULL_AUDIO", testCase.nullAudio);
        const ProgramResult result = RunPlayer(Quoted(WideFromAnsi(module)));
        // Removed before the checks, because a failing ASSERT leaves the test at once and the
        // variable would stay set for the tests after it.
        SetEnvironmentVariableW(L"TRALMO_NULL_AUDIO", nullptr);

        ASSERT_EQ(result.exitCode, 0u) << result.standardError;
        EXPECT_NE(result.standardOutput.find(testCase.heading), std::string::npos) << result.standardOutput;
    }
}

// A wide text as the player writes it to a pipe.
std::string Utf8Of(const std::wstring& text)
{
    // The first call only measures, the second fills a string of exactly that size. Passing the
    // text's length keeps the terminating null from being counted or converted.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                          nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &utf8[0], bytes, nullptr,
                        nullptr);
    return utf8;
}

// Takes the wide path that ReadFileBytes cannot, as that one opens files by narrow names. A file
// that cannot be opened gives an empty vector here too.
std::vector<std::uint8_t> ReadWideNamedFile(const std::wstring& path)
{
    std::vector<std::uint8_t> bytes;
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return bytes;
    }
    std::uint8_t buffer[65536];
    DWORD read = 0;
    // A successful read of 0 bytes marks the end of the file. A read that fails also ends the
    // loop, and the bytes read so far are returned.
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
        bytes.insert(bytes.end(), buffer, buffer + read);
    }
    CloseHandle(file);
    return bytes;
}

// Files with names that neither the ANSI code page nor Latin-1 spell (Greek
// and Japanese), renamed from what the module writer wrote; removed again
// here, since the temporary folder is cleared by ANSI names.
class WideNamedFiles {
public:
    ~WideNamedFiles()
    {
        for (const std::wstring& path : paths_) {
            // The result is ignored on purpose: a path may be on the list although the file was
            // never written, as when the player fails.
            DeleteFileW(path.c_str());
        }
    }
    std::wstring Rename(const std::string& written, const std::wstring& path)
    {
        // The path goes on the list even if the move fails, so the caller always gets a name to
        // use and the failure shows up as the test's.
        EXPECT_TRUE(MoveFileW(WideFromAnsi(written).c_str(), path.c_str())) << GetLastError();
        return Add(path);
    }
    // For a file that the player is going to write itself, which has to be listed before it
    // exists.
    std::wstring Add(const std::wstring& path)
    {
        paths_.push_back(path);
        return path;
    }

private:
    std::vector<std::wstring> paths_;
};

TEST_F(Player, TakesAndPrintsNamesOutsideTheAnsiCodePageAndLatin1)
{
    const std::wstring folder = WideFromAnsi(folder_.Path());
    // Declared in the test's body so that it is destroyed, and its files with it, before the
    // fixture's folder.
    WideNamedFiles files;
    const std::wstring module =
        files.Rename(WriteModule(ModuleFormat::It, "tune.it"),
                     folder + L"\\\u039c\u03bf\u03c5\u03c3\u03b9\u03ba\u03ae \u97f3\u697d.it");
    const std::wstring bad =
        files.Rename(module_writer::WriteBytesFile({'h', 'e', 'l', 'l', 'o'}, folder_.Path(), "bad.it"),
                     folder + L"\\\u03a7\u03b1\u03bb\u03b1\u03c3\u03bc\u03ad\u03bd\u03bf \u58ca.it");
    // Listed before the run, so the WAV file is removed even when an ASSERT below ends the test
    // early.
    const std::wstring wav = files.Add(folder + L"\\\u0389\u03c7\u03bf\u03c2 \u97f3.wav");

    const ProgramResult written = RunPlayer(L"--wav " + Quoted(wav) + L" " + Quoted(module));
    const ProgramResult refused = RunPlayer(Quoted(bad));

    ASSERT_EQ(written.exitCode, 0u) << written.standardError;
    EXPECT_NE(written.standardOutput.find(" to " + Utf8Of(wav) + "\n"), std::string::npos)
        << written.standardOutput;
    const std::vector<std::uint8_t> bytes = ReadWideNamedFile(wav);
    ASSERT_GT(bytes.size(), 44u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    // The data takes up all that follows the header. The default format has frames of four bytes,
    // so no pad byte comes into it.
    EXPECT_EQ(Uint32At(bytes, 40), bytes.size() - 44);
    EXPECT_EQ(refused.exitCode, 3u);
    // Comparing the whole list also shows that there is just one line, with the name in UTF-8 as
    // it was given.
    EXPECT_EQ(PlayerLines(refused.standardError),
              std::vector<std::string>{"tralmo_player: " + Utf8Of(bad) +
                                       " is not a module that the source filter can read"})
        << refused.standardError;
}

// The settings key as it stands, value by value (missing ones as empty).
using SettingsSnapshot = std::vector<std::optional<RegistryValue>>;

// The values are kept in the order of kSettingsValues and missing ones keep their place.
// ExpectSameSettings relies on this when it names a difference by its index.
SettingsSnapshot TakeSettingsSnapshot()
{
    SettingsSnapshot snapshot;
    for (const SettingsValue& value : kSettingsValues) {
        snapshot.push_back(SettingsKeySandbox::ReadValue(value.name));
    }
    return snapshot;
}

void ExpectSameSettings(const SettingsSnapshot& expected, const SettingsSnapshot& actual)
{
    // The loop indexes both snapshots by the first one's size. A failure here leaves only this
    // helper; the calling test goes on.
    ASSERT_EQ(expected.size(), actual.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(kSettingsValues[i].name);
        // Fatal because the check below looks at one side only and then reads both.
        ASSERT_EQ(expected[i].has_value(), actual[i].has_value());
        if (expected[i]) {
            EXPECT_EQ(expected[i]->type, actual[i]->type);
            EXPECT_EQ(expected[i]->data, actual[i]->data);
        }
    }
}

// The two flags are independent: one sets what the user's key looks like before the run, the other
// whether the run gets as far as writing a WAV file.
struct RunSettingsCase {
    const char* name;
    bool userHasKey;    // else the key is missing before the run
    bool moduleIsValid; // else the filter is made, refuses the file and goes
};

class PlayerRunSettings : public Player, public ::testing::WithParamInterface<RunSettingsCase> {};

TEST_P(PlayerRunSettings, AreUsedForTheRunAndTheUsersKeyStaysAsItWas)
{
    if (GetParam().userHasKey) {
        // Values the filter would write back otherwise: another type, one it
        // brings into range, and (by leaving them out) missing ones.
        SettingsKeySandbox::WriteDword("Volume", 55);
        SettingsKeySandbox::WriteValue("SampleRate", RegistryValue{REG_SZ, {'x', 0}});
        // Out of range, as at most 256 voices are mixed, so a filter saving its settings would
        // change it.
        SettingsKeySandbox::WriteDword("ItMaxToMix", 999);
    }
    // Taken after the user's values are written and before the player starts, so any later
    // difference comes from the run.
    const SettingsSnapshot before = TakeSettingsSnapshot();
    const std::string module =
        GetParam().moduleIsValid
            ? WriteModule(ModuleFormat::It, "tune.it")
            : module_writer::WriteBytesFile({'h', 'e', 'l', 'l', 'o'}, folder_.Path(), "bad.it");
    const std::string wav = folder_.File("tune.wav");

    // The options differ from what the key holds, volume 80 against 55 for one, so an option that
    // was saved to the key would show up in the comparison.
    const ProgramResult result = RunPlayer(L"--rate 22050 --mono --8bit --volume 80 --quick --wav " +
                                           Quoted(WideFromAnsi(wav)) + L" " + Quoted(WideFromAnsi(module)));

    // Checked before the outcome is looked at, because the key has to be untouched after a failed
    // run just as after a good one.
    ExpectSameSettings(before, TakeSettingsSnapshot());
    // The snapshots alone cannot tell a missing key from an empty one, since both give nothing but
    // missing values.
    EXPECT_EQ(SettingsKeySandbox::KeyExists(), GetParam().userHasKey);
    // A refused module leaves no WAV header to look at, so the exit code is the last thing to
    // check.
    if (!GetParam().moduleIsValid) {
        EXPECT_EQ(result.exitCode, 3u) << result.standardError;
        return;
    }
    ASSERT_EQ(result.exitCode, 0u) << result.standardError;
    const std::vector<std::uint8_t> bytes = ReadFileBytes(wav);
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(Uint16At(bytes, 22), 1u);     // mono
    EXPECT_EQ(Uint32At(bytes, 24), 22050u); // frames per second
    EXPECT_EQ(Uint16At(bytes, 34), 8u);     // bits per sample
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerRunSettings,
                         ::testing::Values(RunSettingsCase{"UserValuesAfterAWrittenWav", true, true},
                                           RunSettingsCase{"UserValuesAfterAFailure", true, false},
                                           RunSettingsCase{"NoKeyAfterAWrittenWav", false, true}),
                         [](const ::testing::TestParamInfo<RunSettingsCase>& info) {
                             return std::string(info.param.name);
                         });

// Options win over the key and the key over the defaults: the rate and the voices come from the
// command line, the volume of 55 from the registry, and the format line follows the rate given.
TEST_F(Player, InfoShowsTheSettingsInForceForTheRun)
{
    SettingsKeySandbox::WriteDword("Volume", 55);
    const std::string module = WriteModule(ModuleFormat::It, "tune.it");

    const ProgramResult result = RunPlayer(L"--info --rate 22050 --voices 8 " + Quoted(WideFromAnsi(module)));

    ASSERT_EQ(result.exitCode, 0u) << result.standardError;
    for (const char* line : {"Format:   22050 Hz, 16-bit, stereo\n", "  SampleRate         22050\n",
                             "  ItMaxToMix         8\n", "  Volume             55\n"}) {
        EXPECT_NE(result.standardOutput.find(line), std::string::npos) << line << result.standardOutput;
    }
}

} // namespace
