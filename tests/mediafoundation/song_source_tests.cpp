// A module's songs through the source resolver and the source reader: the
// song a host names in the property store it gives the resolver, its count
// and choice on the presentation descriptor, its duration, its PCM from its
// first order as DUMB renders it, and seeks within it; without the key, the
// first song; a song the module lacks, or a value of another type, refused.
#include "mf_test_fixture.h"
#include "song_choice.h"
#include "song_modules.h"

#include <mfapi.h>
#include <mferror.h>
#include <propsys.h>

extern "C" {
#include <dumb.h>
}

#include <optional>
#include <string>
#include <vector>

namespace {

using module_writer::ModuleFormat;

struct SongOfModule {
    long startOrder;
    long lengthModule;
};

class SongSource : public MediaFoundationTest {
protected:
    // A source over `path` made through the resolver, with `song` under our
    // key (as `type`) in the property store given to it, or no store.
    HRESULT CreateSource(const std::string& path, std::optional<ULONG> song, ComPtr<IMFMediaSource>& source,
                         VARTYPE type = VT_UI4)
    {
        ComPtr<IPropertyStore> properties;
        if (song) {
            HRESULT hr = PSCreateMemoryPropertyStore(IID_IPropertyStore, properties.ReceiveVoid());
            if (FAILED(hr)) {
                return hr;
            }
            PROPVARIANT value;
            PropVariantInit(&value);
            value.vt = type;
            if (type == VT_LPWSTR) {
                value.pwszVal = const_cast<wchar_t*>(L"2");
            } else {
                value.ulVal = *song;
            }
            hr = properties->SetValue(PKEY_Tralmo_Song, value);
            if (FAILED(hr)) {
                return hr;
            }
        }
        ComPtr<IMFSourceResolver> resolver;
        HRESULT hr = MFCreateSourceResolver(resolver.Receive());
        if (FAILED(hr)) {
            return hr;
        }
        MF_OBJECT_TYPE objectType = MF_OBJECT_INVALID;
        ComPtr<IUnknown> object;
        const std::wstring widePath(path.begin(), path.end());
        hr = resolver->CreateObjectFromURL(widePath.c_str(), MF_RESOLUTION_MEDIASOURCE, properties.Get(),
                                           &objectType, object.Receive());
        if (FAILED(hr)) {
            return hr;
        }
        return object->QueryInterface(IID_IMFMediaSource, source.ReceiveVoid());
    }

    // The songs DUMB finds in the module at `path`.
    std::vector<SongOfModule> DumbSongs(const std::string& path)
    {
        dumb_register_stdfiles();
        DUH* duh = dumb_load_it_quick(path.c_str());
        std::vector<DUMB_IT_SONG> found(256);
        const int count = dumb_it_find_songs(duh_get_it_sigdata(duh), found.data(), 256, nullptr, nullptr);
        std::vector<SongOfModule> songs;
        for (int i = 0; i < count; ++i) {
            songs.push_back({found[i].start_order, found[i].length});
        }
        unload_duh(duh);
        return songs;
    }
};

TEST_F(SongSource, TheChosenSongIsDescribedAndPlayedFromItsFirstOrder)
{
    const module_writer::SongModule module = module_writer::SongModules(ModuleFormat::It)[1];
    const std::string path = Write(module.description, "songs");
    const std::vector<SongOfModule> songs = DumbSongs(path);
    ASSERT_EQ(songs.size(), 3u);
    struct Case {
        std::optional<ULONG> key;
        ULONG describedSong;
        std::vector<int> songsPlayed;
    };
    const Case cases[] = {
        {std::nullopt, 0, {0}},
        {0, 0, {0}},
        {1, 1, {1}},
        {2, 2, {2}},
        {kTralmoAllSongs, kTralmoAllSongs, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key ? std::to_string(*c.key) : std::string("no key"));
        ComPtr<IMFMediaSource> source;
        ASSERT_EQ(CreateSource(path, c.key, source), S_OK);
        ComPtr<IMFPresentationDescriptor> descriptor;
        ASSERT_EQ(source->CreatePresentationDescriptor(descriptor.Receive()), S_OK);
        UINT32 count = 0;
        EXPECT_EQ(descriptor->GetUINT32(MF_PD_TRALMO_SONG_COUNT, &count), S_OK);
        EXPECT_EQ(count, 3u);
        UINT32 described = 0;
        EXPECT_EQ(descriptor->GetUINT32(MF_PD_TRALMO_SONG, &described), S_OK);
        EXPECT_EQ(described, c.describedSong);

        UINT64 duration = 0;
        long lengthModule = 0;
        std::vector<std::uint8_t> expected;
        for (int song : c.songsPlayed) {
            lengthModule += songs[song].lengthModule;
            const std::vector<std::uint8_t> pcm =
                RenderSongWithDumb(path, PcmFormat{}, songs[song].startOrder);
            expected.insert(expected.end(), pcm.begin(), pcm.end());
        }
        EXPECT_EQ(descriptor->GetUINT64(MF_PD_DURATION, &duration), S_OK);
        // Play time: module time to 100 ns, to the nearest.
        EXPECT_EQ(duration,
                  static_cast<UINT64>((static_cast<long long>(lengthModule) * 10000000 + 32768) / 65536));

        ComPtr<IMFSourceReader> reader;
        ASSERT_EQ(MFCreateSourceReaderFromMediaSource(source.Get(), nullptr, reader.Receive()), S_OK);
        const ReadOutcome outcome = ReadToEnd(reader.Get());
        EXPECT_EQ(outcome.failure, S_OK);
        EXPECT_TRUE(outcome.ended);
        EXPECT_EQ(outcome.pcm.size(), expected.size());
        EXPECT_TRUE(outcome.pcm == expected);
        reader.Reset();
        source->Shutdown();
        source.Reset();
        ASSERT_TRUE(EverythingReleased());
    }
}

TEST_F(SongSource, SeeksStayWithinTheChosenSong)
{
    const module_writer::SongModule module = module_writer::SongModules(ModuleFormat::It)[2];
    const std::string path = Write(module.description, "songs");
    const std::vector<SongOfModule> songs = DumbSongs(path);
    ASSERT_EQ(songs.size(), 4u);
    ComPtr<IMFMediaSource> source;
    ASSERT_EQ(CreateSource(path, 1u, source), S_OK);
    ComPtr<IMFSourceReader> reader;
    ASSERT_EQ(MFCreateSourceReaderFromMediaSource(source.Get(), nullptr, reader.Receive()), S_OK);
    const long intoModule = songs[1].lengthModule / 2;
    PROPVARIANT where;
    PropVariantInit(&where);
    where.vt = VT_I8;
    where.hVal.QuadPart = (static_cast<LONGLONG>(intoModule) * 10000000 + 32768) / 65536;
    // The module time nearest the seek's play time, as the source takes it and
    // RenderWithDumb alike: the one the play time was made from.
    const long seekModule = static_cast<long>((where.hVal.QuadPart * 65536 + 5000000) / 10000000);
    ASSERT_EQ(reader->SetCurrentPosition(GUID_NULL, where), S_OK);
    const ReadOutcome outcome = ReadToEnd(reader.Get());
    EXPECT_TRUE(outcome.ended);
    EXPECT_TRUE(outcome.pcm == RenderSongWithDumb(path, PcmFormat{}, songs[1].startOrder, seekModule));
    reader.Reset();
    source->Shutdown();
}

TEST_F(SongSource, ASongTheModuleLacksOrAValueOfAnotherTypeIsRefused)
{
    const std::string path = Write(module_writer::SongModules(ModuleFormat::Xm)[0].description, "songs");
    ComPtr<IMFMediaSource> source;
    EXPECT_EQ(CreateSource(path, 2u, source), E_INVALIDARG) << "two songs: 0 and 1";
    EXPECT_EQ(CreateSource(path, 0xFFFFFFFEu, source), E_INVALIDARG);
    EXPECT_EQ(CreateSource(path, 1u, source, VT_LPWSTR), E_INVALIDARG);
    EXPECT_EQ(source.Get(), nullptr);
}

} // namespace
