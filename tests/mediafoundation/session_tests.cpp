// A media session plays a module through the streaming audio renderer (to
// the null ALSA device): started, paused, resumed, to its end; stopped,
// closed and shut down, after which nothing of ours is alive. Seeks are the
// source reader's and the source's tests: Wine 8's renderer plays nothing
// more once the session has stopped or seeked (it asks for one sample and
// no more), whatever the source.
#include "media_foundation_topology.h"
#include "mf_test_fixture.h"

#include <mfapi.h>
#include <mferror.h>

#include <string>
#include <vector>

namespace {

using module_writer::ModuleFormat;

class Session : public MediaFoundationTest {
protected:
    // Waits for `wanted` and checks that it reports success.
    void Expect(MediaEventType wanted, DWORD timeoutMilliseconds = 10000)
    {
        NextEvent last;
        const std::vector<MediaEventType> seen =
            EventsUntil(session_.Get(), wanted, timeoutMilliseconds, &last);
        std::string types;
        for (MediaEventType type : seen) {
            types += " " + std::to_string(type);
        }
        ASSERT_EQ(seen.back(), wanted) << "waited for event " << wanted << "; came:" << types;
        ASSERT_EQ(last.status, S_OK) << "event " << wanted;
    }

    ComPtr<IMFMediaSession> session_;
};

TEST_F(Session, PlaysPausesResumesToTheEndAndLetsEverythingGo)
{
    const std::string path = Write(module_writer::SimpleModule(ModuleFormat::It, 48, 3, 250), "module");
    const LONGLONG lengthReference =
        static_cast<LONGLONG>(module_writer::SimpleModuleSeconds(48, 3, 250) * 1e7);
    {
        ComPtr<IMFMediaSource> source;
        ASSERT_EQ(CreateSourceFromPath(path, source), S_OK);
        ComPtr<IMFTopology> topology;
        ASSERT_EQ(MakeAudioRendererTopology(source.Get(), topology), S_OK);
        ASSERT_EQ(MFCreateMediaSession(nullptr, session_.Receive()), S_OK);
        ASSERT_EQ(session_->SetTopology(0, topology.Get()), S_OK);
        // 0xC00D5212 (MF_E_TOPO_CODEC_NOT_FOUND) here: GStreamer's base plugins are missing.
        ASSERT_NO_FATAL_FAILURE(Expect(MESessionTopologySet));

        PROPVARIANT empty;
        PropVariantInit(&empty);
        ASSERT_EQ(session_->Start(&GUID_NULL, &empty), S_OK);
        ASSERT_NO_FATAL_FAILURE(Expect(MESessionStarted));
        ASSERT_EQ(session_->Pause(), S_OK);
        ASSERT_NO_FATAL_FAILURE(Expect(MESessionPaused));
        ASSERT_EQ(session_->Start(&GUID_NULL, &empty), S_OK);
        ASSERT_NO_FATAL_FAILURE(Expect(MESessionStarted));
        ASSERT_NO_FATAL_FAILURE(Expect(MESessionEnded, static_cast<DWORD>(lengthReference / 10000) + 10000));

        ASSERT_EQ(session_->Stop(), S_OK);
        ASSERT_NO_FATAL_FAILURE(Expect(MESessionStopped));
        ASSERT_EQ(session_->Close(), S_OK);
        ASSERT_NO_FATAL_FAILURE(Expect(MESessionClosed));
        EXPECT_EQ(session_->Shutdown(), S_OK);
        EXPECT_EQ(source->Shutdown(), S_OK);
        session_.Reset();
    }
    EXPECT_TRUE(EverythingReleased());
}

} // namespace
