// A module's songs: each found where it starts, measured, and played from its
// first order as DUMB plays that order; a song chosen, or all in a row, with
// seeks within them; a choice the module cannot take refused.
#include "dumb_session.h"
#include "playback_fixture.h"
#include "song_modules.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using module_writer::ModuleFormat;

constexpr std::int32_t kBlockFrames = 4096;
constexpr std::int32_t kBlockBytes = kBlockFrames * kStereo16Bytes;
// In seconds; about 65 units of module time, which runs at 65536 units a second.
constexpr double kSecondsTolerance = 0.001;
constexpr ModuleFormat kFormats[] = {ModuleFormat::It, ModuleFormat::Xm, ModuleFormat::S3m,
                                     ModuleFormat::Mod};

// Gives the tests two renderings to compare byte for byte: PlayToTheEnd takes the PCM from the
// playback state, and DumbFromOrder makes the reference by calling DUMB itself.
class Songs : public PlaybackTest {
protected:
    // All of the state's PCM to the end of what it plays.
    std::vector<std::uint8_t> PlayToTheEnd()
    {
        std::vector<std::uint8_t> pcm;
        RenderedBlock block;
        // Render returns the number of frames made, and 0 ends the loop. A block may be short, so
        // only the bytes of those frames are appended, not the whole buffer.
        for (std::int32_t frames; (frames = Render(kBlockBytes, block)) > 0;) {
            pcm.insert(pcm.end(), buffer_.begin(), buffer_.begin() + frames * kStereo16Bytes);
        }
        return pcm;
    }

    // The song from `order` as DUMB renders that order to its first loop,
    // from `positionModule` into it, at the state's volume and rate.
    std::vector<std::uint8_t> DumbFromOrder(const std::string& path, int order, long positionModule = 0)
    {
        // The loaders are tried in turn until one accepts the file, so callers need not pass the
        // format.
        DuhHandle duh(dumb_load_it_quick(path.c_str()));
        if (!duh) {
            duh.reset(dumb_load_xm_quick(path.c_str()));
        }
        if (!duh) {
            duh.reset(dumb_load_s3m_quick(path.c_str()));
        }
        if (!duh) {
            duh.reset(dumb_load_mod_quick(path.c_str()));
        }
        SigrendererHandle renderer(dumb_it_start_at_order(duh.get(), 2, order));
        DUMB_IT_SIGRENDERER* itRenderer = duh_get_it_sigrenderer(renderer.get());
        // Both callbacks make DUMB stop, at a loop or at an XM speed of zero. Without them a
        // looping song would go on rendering and the loop below would not end.
        dumb_it_set_loop_callback(itRenderer, &dumb_it_callback_terminate, nullptr);
        dumb_it_set_xm_speed_zero_callback(itRenderer, &dumb_it_callback_terminate, nullptr);
        // A null buffer moves the renderer on without producing samples. At a delta of 1.0 one
        // sample is one unit of module time, so the sample count is the position itself: 65536
        // skips one second.
        if (positionModule > 0) {
            duh_sigrenderer_generate_samples(renderer.get(), 0.0f, 1.0f, positionModule, nullptr);
        }
        std::vector<std::uint8_t> pcm;
        std::vector<std::uint8_t> block(kBlockBytes);
        // Volume and delta come from the state under test, since any difference in either would
        // change the bytes.
        for (long frames; (frames = duh_render(renderer.get(), 16, 0, state_->Derived().VolumeFactor,
                                               state_->Derived().Delta, kBlockFrames, block.data())) > 0;) {
            pcm.insert(pcm.end(), block.begin(), block.begin() + frames * kStereo16Bytes);
        }
        return pcm;
    }
};

// For each module in each format, compares the songs found with the orders and lengths in its
// description, then plays them one by one against DUMB's own rendering.
TEST_F(Songs, EachSongIsFoundMeasuredAndPlayedFromItsFirstOrder)
{
    Start();
    for (const ModuleFormat format : kFormats) {
        for (const module_writer::SongModule& song : module_writer::SongModules(format)) {
            SCOPED_TRACE(std::string(module_writer::ExtensionOf(format)) + ": " + song.name);
            const std::string path = Write(song.description, "songs");
            ASSERT_TRUE(state_->LoadModule(path.c_str()));
            // Taken before any song is chosen, so it is the length the module has straight after
            // loading.
            const std::int32_t firstLength = state_->LengthModule();
            const std::vector<ModuleSong> songs = state_->Songs();
            ASSERT_EQ(songs.size(), song.startOrders.size());
            EXPECT_EQ(songs[0].lengthModule, firstLength) << "the first song is the module as it plays";
            for (std::size_t i = 0; i < songs.size(); ++i) {
                SCOPED_TRACE("song " + std::to_string(i + 1));
                EXPECT_EQ(songs[i].startOrder, song.startOrders[i]);
                EXPECT_NEAR(songs[i].lengthModule / 65536.0, song.songSeconds[i], kSecondsTolerance);
                ASSERT_EQ(state_->ChooseSong(static_cast<std::int32_t>(i)), S_OK);
                EXPECT_EQ(state_->LengthModule(), songs[i].lengthModule);
                const std::vector<std::uint8_t> played = PlayToTheEnd();
                EXPECT_EQ(played, DumbFromOrder(path, songs[i].startOrder));
                // Checks the length of the PCM itself: bytes to frames, frames to seconds. The
                // comparison above could not show an error in duration shared by both renderings.
                EXPECT_NEAR(played.size() / double(kStereo16Bytes) / kRate, song.songSeconds[i], 0.03);
            }
        }
    }
}

TEST_F(Songs, AllSongsPlayOneAfterAnotherAndSeekAcrossThem)
{
    const module_writer::SongModule song = module_writer::SongModules(ModuleFormat::Xm)[2];
    StartWith(song.description);
    const std::string path = Write(song.description, "module");
    const std::vector<ModuleSong> songs = state_->Songs();
    ASSERT_EQ(songs.size(), 4u);

    ASSERT_EQ(state_->ChooseSong(PlaybackState::kAllSongs), S_OK);
    std::int32_t total = 0;
    std::vector<std::uint8_t> expected;
    for (const ModuleSong& each : songs) {
        // The expected length and PCM are built by joining the songs in list order, so a gap, an
        // overlap or a changed order would show up in the comparison.
        total += each.lengthModule;
        const std::vector<std::uint8_t> pcm = DumbFromOrder(path, each.startOrder);
        expected.insert(expected.end(), pcm.begin(), pcm.end());
    }
    EXPECT_EQ(state_->LengthModule(), total);
    EXPECT_EQ(PlayToTheEnd(), expected);
    {
        // Songs are numbered from 0, so 3 is the last of the four, still reported after playback
        // has ended.
        EXPECT_EQ(state_->SongPlaying(), 3);
    }

    // A seek half-way into the third song plays the rest of it, then the fourth.
    const std::int32_t intoThird = songs[2].lengthModule / 2;
    // With all songs chosen, positions count from the start of the first. If the first three
    // lasted 1, 2 and 3 seconds, the target would be 1 + 2 + 1.5 = 4.5 seconds.
    RestartAt(PlaybackState::ModuleToReference(songs[0].lengthModule + songs[1].lengthModule + intoThird));
    {
        EXPECT_EQ(state_->SongPlaying(), 2);
    }
    EXPECT_NEAR(Position(), songs[0].lengthModule + songs[1].lengthModule + intoThird, 152);
    // The reference for the third song skips the same distance into it; the fourth is then
    // rendered from its start.
    std::vector<std::uint8_t> rest = DumbFromOrder(path, songs[2].startOrder, intoThird);
    const std::vector<std::uint8_t> fourth = DumbFromOrder(path, songs[3].startOrder);
    rest.insert(rest.end(), fourth.begin(), fourth.end());
    EXPECT_EQ(PlayToTheEnd(), rest);
}

// With one song chosen, position 0 is that song's start and its length is the end. A third of the
// way in must therefore match DUMB started at the song's own order and moved on by the same
// amount.
TEST_F(Songs, SeeksStayWithinTheChosenSong)
{
    const module_writer::SongModule song = module_writer::SongModules(ModuleFormat::It)[1];
    StartWith(song.description);
    const std::string path = Write(song.description, "module");
    ASSERT_EQ(state_->ChooseSong(2), S_OK);
    const std::int32_t length = state_->LengthModule();

    RestartAt(PlaybackState::ModuleToReference(length / 3));
    EXPECT_EQ(PlayToTheEnd(), DumbFromOrder(path, song.startOrders[2], length / 3));
    // Each frame's step in module time is rounded.
    EXPECT_NEAR(Position(), length, ModuleUnits(0.001));

    RestartAt(PlaybackState::ModuleToReference(length));
    RenderedBlock block;
    EXPECT_EQ(Render(kBlockBytes, block), 0) << "a seek to the song's end ends it";
    EXPECT_EQ(Position(), length);
}

TEST_F(Songs, LoopedPlaybackLoopsTheChosenSong)
{
    // Must come before StartWith, because the settings are read when the playback state is
    // created.
    SettingsKeySandbox::WriteDword("LoopedPlayback", 1);
    StartWith(module_writer::SongModules(ModuleFormat::S3m)[1].description);
    ASSERT_EQ(state_->ChooseSong(1), S_OK);
    const std::int64_t songFrames = static_cast<std::int64_t>(state_->LengthModule() / 65536.0 * kRate);
    // Rendering goes by whole blocks, so the expected count is rounded up to a multiple of 4096:
    // for a song of 10000 frames, 30000 becomes 32768.
    EXPECT_EQ(RenderUpTo(3 * songFrames, kBlockBytes),
              (3 * songFrames + kBlockFrames - 1) / kBlockFrames * kBlockFrames);
    // The position keeps growing from one pass to the next instead of returning to 0 at the loop.
    EXPECT_GT(Position(), 2 * state_->LengthModule());
}

// A refused choice must change nothing: the first song stays chosen and the length stays as it was
// after loading.
TEST_F(Songs, AChoiceTheModuleCannotTakeIsRefused)
{
    Start();
    EXPECT_EQ(state_->ChooseSong(0), E_UNEXPECTED) << "before a load";
    ASSERT_TRUE(
        state_->LoadModule(Write(module_writer::SongModules(ModuleFormat::Mod)[0].description, "m").c_str()));
    const std::int32_t firstLength = state_->LengthModule();
    for (const std::int32_t song : {2, 3, -2}) {
        SCOPED_TRACE(song);
        EXPECT_EQ(state_->ChooseSong(song), E_INVALIDARG);
        EXPECT_EQ(state_->ChosenSong(), 0);
        EXPECT_EQ(state_->LengthModule(), firstLength);
    }
    // One song only: all in a row is that song.
    ASSERT_TRUE(state_->LoadModule(Write(module_writer::SimpleModule(ModuleFormat::It, 16), "one").c_str()));
    EXPECT_EQ(state_->Songs().size(), 1u);
    EXPECT_EQ(state_->ChooseSong(PlaybackState::kAllSongs), S_OK);
    EXPECT_EQ(state_->LengthModule(), state_->Songs()[0].lengthModule);
}

} // namespace
