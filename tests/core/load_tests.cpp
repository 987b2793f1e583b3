// Loading a module file, the texts read from it, and what a second load does
// to the module already held.

#include "playback_fixture.h"
#include "system_code_page.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

using module_writer::ModuleFormat;

struct FormatCase {
    ModuleFormat format;
    const char* title;
};

const FormatCase kFormats[] = {
    {ModuleFormat::It, "Impulse title"},
    {ModuleFormat::Xm, "FastTracker title"},
    {ModuleFormat::S3m, "ScreamTracker title"},
    {ModuleFormat::Mod, "ProTracker title"},
};

// 16 rows of 6 ticks, at 2.5 / 125 = 0.02 s a tick, last 1.92 s, or about 125829 units of module
// time. One row is 0.12 s, about 7864 units.
constexpr int kRows = 16;
constexpr int kSpeed = 6;
constexpr int kTempo = 125;
// A row, in module time: the runthrough measures to within one.
const double kRowUnits = ModuleUnits(module_writer::SimpleModuleSeconds(1, kSpeed, kTempo));

// A linear congruential generator with a fixed seed, so a failure repeats with the same bytes. The
// multiplication wraps modulo 2^32, which unsigned arithmetic defines. The first step turns 12345
// into 87628868, whose top byte is 5.
std::vector<std::uint8_t> RandomBytes(std::size_t count)
{
    std::vector<std::uint8_t> bytes(count);
    std::uint32_t seed = 12345;
    for (std::uint8_t& byte : bytes) {
        seed = seed * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods.
        byte = static_cast<std::uint8_t>(seed >> 24);
    }
    return bytes;
}

// Keeps the genuine beginning of a module file and drops the rest, so a loader meets valid data
// before it runs out. An odd size is halved downwards.
std::vector<std::uint8_t> FirstHalf(const module_writer::ModuleDescription& description)
{
    std::vector<std::uint8_t> bytes = module_writer::WriteModule(description);
    bytes.resize(bytes.size() / 2);
    return bytes;
}

std::wstring Widen(const std::string& ansi)
{
    return fixtures::WideFromAnsi(ansi);
}

// The two ways in: by ANSI path, and by wide-character name through the
// wide file layer, which must read every file the same way.
enum class Opened { ByAnsiPath, ByWideName };

const char* NameOf(Opened opened)
{
    return opened == Opened::ByAnsiPath ? "by ANSI path" : "by wide name";
}

// S_OK or E_FAIL by ANSI path; the wide load's own result by wide name.
HRESULT Load(PlaybackState& state, const std::string& path, Opened opened)
{
    // The ANSI load reports just success or failure; mapping that to an HRESULT lets the tests
    // compare both ways in with one expectation.
    if (opened == Opened::ByAnsiPath) {
        return state.LoadModule(path.c_str()) ? S_OK : E_FAIL;
    }
    return state.LoadModuleByWideName(Widen(path).c_str());
}

class Loading : public PlaybackTest {};

// Covers 2 ways in, 2 runthrough settings and 4 formats, each with a state of its own, so no
// result can come from an earlier load.
TEST_F(Loading, EachFormatLoadsWithItsTitle)
{
    for (const Opened opened : {Opened::ByAnsiPath, Opened::ByWideName}) {
        for (const std::int32_t runthrough : {1, 0}) {
            for (const FormatCase& c : kFormats) {
                SCOPED_TRACE(std::string(module_writer::ExtensionOf(c.format)) + " runthrough " +
                             std::to_string(runthrough) + " " + NameOf(opened));
                module_writer::ModuleDescription description =
                    module_writer::SimpleModule(c.format, kRows, kSpeed, kTempo);
                description.title = c.title;
                // The settings are handed over directly here, so these states do not depend on
                // what the registry sandbox holds.
                FilterSettings settings;
                settings.InitialRunthrough = runthrough;
                PlaybackState state{settings};
                ASSERT_EQ(Load(state, Write(description, "titled"), opened), S_OK);

                EXPECT_TRUE(state.IsLoaded());
                BSTR title = nullptr;
                EXPECT_EQ(state.GetTagText("TITLE", &title), S_OK);
                // Widening the title char by char is enough because the titles in kFormats are
                // plain ASCII.
                EXPECT_EQ(TakeText(title), std::wstring(c.title, c.title + std::strlen(c.title)));
                if (runthrough != 0) {
                    EXPECT_NEAR(state.LengthModule(),
                                ModuleUnits(module_writer::SimpleModuleSeconds(kRows, kSpeed, kTempo)),
                                kRowUnits);
                } else {
                    // A length of -1 means loaded but not measured; a state without a module
                    // reports 0 instead, as the refusal test below checks.
                    EXPECT_EQ(state.LengthModule(), -1) << "quick loaders do not measure";
                }
                EXPECT_EQ(state.ModulePosition(), 0);
                EXPECT_FALSE(state.IsDiscontinuityPending());
                EXPECT_EQ(state.FramesDelivered(), 0);
            }
        }
    }
}

// The table writes its files while it is being initialised, so all of them exist before the first
// load. Each file is then refused through both ways in and with both runthrough settings.
TEST_F(Loading, FilesThatAreNotModulesAreRefused)
{
    const struct {
        const char* name;
        std::string path;
        // Failures to open keep their Win32 meaning: a missing file and a folder give different
        // codes. A file that opens but holds no usable module gives E_FAIL.
        HRESULT wideResult; // by ANSI path, always E_FAIL
    } cases[] = {
        {"missing", folder_.File("missing.it"), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
        {"a folder", folder_.Path(), E_ACCESSDENIED},
        {"empty", module_writer::WriteBytesFile({}, folder_.Path(), "empty.it"), E_FAIL},
        {"random bytes", module_writer::WriteBytesFile(RandomBytes(4000), folder_.Path(), "random.mod"),
         E_FAIL},
        {"truncated it",
         module_writer::WriteBytesFile(FirstHalf(module_writer::SimpleModule(ModuleFormat::It)),
                                       folder_.Path(), "half.it"),
         E_FAIL},
        {"truncated xm",
         module_writer::WriteBytesFile(FirstHalf(module_writer::SimpleModule(ModuleFormat::Xm)),
                                       folder_.Path(), "half.xm"),
         E_FAIL},
        {"truncated s3m",
         module_writer::WriteBytesFile(FirstHalf(module_writer::SimpleModule(ModuleFormat::S3m)),
                                       folder_.Path(), "half.s3m"),
         E_FAIL},
        {"truncated mod",
         module_writer::WriteBytesFile(FirstHalf(module_writer::SimpleModule(ModuleFormat::Mod)),
                                       folder_.Path(), "half.mod"),
         E_FAIL},
    };
    for (const Opened opened : {Opened::ByAnsiPath, Opened::ByWideName}) {
        for (const std::int32_t runthrough : {1, 0}) {
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(c.name) + " runthrough " + std::to_string(runthrough) + " " +
                             NameOf(opened));
                FilterSettings settings;
                settings.InitialRunthrough = runthrough;
                PlaybackState state{settings};
                EXPECT_EQ(Load(state, c.path, opened), opened == Opened::ByAnsiPath ? E_FAIL : c.wideResult);
                EXPECT_FALSE(state.IsLoaded());
                EXPECT_EQ(state.LengthModule(), 0);
                EXPECT_EQ(state.ModulePosition(), -1) << "no renderer";
                // The value 1 is a marker and no real BSTR, so it shows whether a refused request
                // wrote to the output. It must not reach TakeText, which would try to free it.
                BSTR title = reinterpret_cast<BSTR>(1);
                EXPECT_EQ(state.GetTagText("TITLE", &title), PlaybackState::kNoSuchText);
                EXPECT_EQ(title, reinterpret_cast<BSTR>(1)) << "the output was written";
            }
        }
    }
    EXPECT_FALSE(state_->LoadModule(nullptr));
    EXPECT_EQ(state_->LoadModuleByWideName(nullptr), E_POINTER);
}

// Windows refuses to delete a file while a handle opened without delete sharing is still held, so
// the deletions at the end reveal a file left open. They run while the state is alive and still
// has its module, since destroying the state first could close a leftover handle and hide it. A
// good and a refused load go through each way in.
TEST_F(Loading, NoFileStaysOpen)
{
    Start();
    const std::string module = Write(module_writer::SimpleModule(ModuleFormat::It), "module");
    const std::string junk = module_writer::WriteBytesFile(RandomBytes(4000), folder_.Path(), "junk.it");
    ASSERT_TRUE(state_->LoadModule(module.c_str()));
    ASSERT_FALSE(state_->LoadModule(junk.c_str()));
    ASSERT_EQ(state_->LoadModuleByWideName(Widen(module).c_str()), S_OK);
    ASSERT_EQ(state_->LoadModuleByWideName(Widen(junk).c_str()), E_FAIL);
    EXPECT_TRUE(DeleteFileA(module.c_str())) << GetLastError();
    EXPECT_TRUE(DeleteFileA(junk.c_str())) << GetLastError();
}

// One request for a text and its expected outcome. For a song message `key` is not used and stays
// null; `text` is compared only when `result` is S_OK.
struct TextCase {
    const char* name;
    module_writer::ModuleDescription description;
    const char* key;
    bool songMessage; // else the tag `key`
    HRESULT result;
    std::wstring text;
};

// Takes the description by value and returns the changed copy, so one base description can serve
// several cases unchanged.
module_writer::ModuleDescription WithMessage(module_writer::ModuleDescription description,
                                             const std::string& message)
{
    description.songMessage = message;
    return description;
}

module_writer::ModuleDescription WithTitle(module_writer::ModuleDescription description,
                                           const std::string& title)
{
    description.title = title;
    return description;
}

// A text that exists but is empty and a text that does not exist are different results: the empty
// title gives S_OK with an empty string, the missing message gives kNoSuchText and leaves the
// output alone.
TEST_F(Loading, TextsOfTheModule)
{
    const module_writer::ModuleDescription it = module_writer::SimpleModule(ModuleFormat::It);
    const TextCase cases[] = {
        {"it message, line breaks as stored", WithMessage(it, "First line\rSecond line"), nullptr, true, S_OK,
         L"First line\rSecond line"},
        {"it without message", it, nullptr, true, PlaybackState::kNoSuchText, L""},
        {"xm", module_writer::SimpleModule(ModuleFormat::Xm), nullptr, true, PlaybackState::kNoSuchText, L""},
        {"s3m", module_writer::SimpleModule(ModuleFormat::S3m), nullptr, true, PlaybackState::kNoSuchText,
         L""},
        {"mod", module_writer::SimpleModule(ModuleFormat::Mod), nullptr, true, PlaybackState::kNoSuchText,
         L""},
        {"empty title", WithTitle(it, ""), "TITLE", false, S_OK, L""},
        {"tag keys are case-sensitive", it, "title", false, PlaybackState::kNoSuchText, L""},
        {"no such tag", it, "ARTIST", false, PlaybackState::kNoSuchText, L""},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        StoredSettingsPlayback state;
        ASSERT_TRUE(state.LoadModule(Write(c.description, "text").c_str()));
        BSTR text = reinterpret_cast<BSTR>(1);
        const HRESULT result = c.songMessage ? state.GetSongMessage(&text) : state.GetTagText(c.key, &text);
        EXPECT_EQ(result, c.result);
        if (c.result == S_OK) {
            // Checked before TakeText, which turns a null BSTR into an empty string and would let
            // the empty title case pass without a string having been allocated.
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(TakeText(text), c.text);
        } else {
            EXPECT_EQ(text, reinterpret_cast<BSTR>(1)) << "the output was written";
        }
    }
}

// The first half runs before any load, where the requests answer kNoSuchText. The null pointers
// are tried after a load, when both texts exist, so E_POINTER can only be due to the null
// argument.
TEST_F(Loading, TextRequestsBeforeALoadOrWithoutOutPointer)
{
    Start();
    BSTR text = reinterpret_cast<BSTR>(1);
    EXPECT_EQ(state_->GetTagText("TITLE", &text), PlaybackState::kNoSuchText);
    EXPECT_EQ(state_->GetSongMessage(&text), PlaybackState::kNoSuchText);
    EXPECT_EQ(text, reinterpret_cast<BSTR>(1)) << "the output was written";
    ASSERT_TRUE(state_->LoadModule(
        Write(WithMessage(module_writer::SimpleModule(ModuleFormat::It), "x"), "m").c_str()));
    EXPECT_EQ(state_->GetTagText("TITLE", nullptr), E_POINTER);
    EXPECT_EQ(state_->GetTagText(nullptr, &text), E_POINTER);
    EXPECT_EQ(state_->GetSongMessage(nullptr), E_POINTER);
}

// The render and the restart leave the state at one second, 65789 in module time, with a
// discontinuity pending. The second load has to clear both as well as replace the title and the
// length, which drops from 7.68 s to 0.96 s.
TEST_F(Loading, SecondLoadReplacesTheModule)
{
    StartWith(WithTitle(module_writer::SimpleModule(ModuleFormat::It, 64), "First"));
    RenderedBlock block;
    ASSERT_GT(Render(16384, block), 0);
    RestartAt(10000000);

    module_writer::ModuleDescription second =
        WithTitle(module_writer::SimpleModule(ModuleFormat::Xm, 8), "Second");
    ASSERT_TRUE(state_->LoadModule(Write(second, "second").c_str()));
    EXPECT_EQ(Title(), L"Second");
    EXPECT_EQ(Position(), 0);
    EXPECT_EQ(state_->FramesDelivered(), 0);
    EXPECT_FALSE(state_->IsDiscontinuityPending());
    EXPECT_NEAR(state_->LengthModule(), ModuleUnits(module_writer::SimpleModuleSeconds(8, 6, 125)),
                kRowUnits);
}

// A refused load must not touch the module in play: its length, title, position and block times
// carry on as if the load had not been tried.
TEST_F(Loading, FailedSecondLoadLeavesTheFirstPlaying)
{
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"missing", folder_.File("missing.xm")},
        {"random bytes", module_writer::WriteBytesFile(RandomBytes(4000), folder_.Path(), "random.xm")},
    };
    StartWith(WithTitle(module_writer::SimpleModule(ModuleFormat::It, 64), "First"));
    const std::int32_t length = state_->LengthModule();
    RenderedBlock previous;
    // 16384 bytes are 4096 frames, and 64 rows last 338688, so the module cannot end during the
    // three blocks rendered here.
    ASSERT_GT(Render(16384, previous), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(state_->LoadModule(c.path.c_str()));
        EXPECT_TRUE(state_->IsLoaded());
        EXPECT_EQ(state_->LengthModule(), length);
        EXPECT_EQ(Title(), L"First");

        RenderedBlock next;
        ASSERT_GT(Render(16384, next), 0) << "the first module plays on";
        EXPECT_EQ(next.SampleStart, previous.SampleStop);
        EXPECT_EQ(next.MediaStart, previous.MediaStop);
        EXPECT_FALSE(next.Discontinuity);
        // Each case is compared with the block just before it, so the second refusal is checked
        // against the block that followed the first.
        previous = next;
    }
}

// The test thread holds the playback lock while a second thread tries to load. The load must not
// finish until the lock is released, and must succeed then.
TEST_F(Loading, LoadWaitsWhileABlockIsBeingRendered)
{
    Start();
    const std::string path = Write(module_writer::SimpleModule(ModuleFormat::It), "module");
    std::atomic<bool> done{false};
    // Declared outside the locked section because it has to be joined after the lock is released.
    // A join under the lock would wait for a loader that is itself waiting for the lock.
    std::thread loader;
    // As the pin's fill holds the lock for a whole block.
    state_->RunUnderLock([&] {
        loader = std::thread([&] {
            EXPECT_TRUE(state_->LoadModule(path.c_str()));
            done = true;
        });
        // Gives the loader time to start and to finish, were it not held up by the lock; `done` is
        // set after LoadModule has returned.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_FALSE(done) << "LoadModule ran without the playback lock";
    });
    loader.join();
    EXPECT_TRUE(done);
}

} // namespace
