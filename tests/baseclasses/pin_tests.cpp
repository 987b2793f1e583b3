// CBasePin, CBaseOutputPin and CSourceStream's pin side: the IPin contract,
// media type negotiation and allocator choice, between the counter source
// and the recording sink connected directly.
#include "counter_source.h"
#include "graph_test_support.h"
#include "recording_sink.h"

#include <uuids.h>
#include <vfwmsgs.h>

#include <climits>
#include <cstring>

namespace {

// Release returns the count that remains, so a pair of AddRef and Release reads the count without
// changing it: 2 goes to 3 and back, and 2 is returned.
LONG ReferencesOf(IUnknown* object)
{
    object->AddRef();
    return static_cast<LONG>(object->Release());
}

// Gives each test an unconnected, stopped source and sink with default settings. A test that needs
// other settings calls Make again, which replaces both filters, so pointers taken from the earlier
// ones must not be used afterwards.
class PinTest : public ComTest {
protected:
    void SetUp() override
    {
        ComTest::SetUp();
        Make(CounterSettings(), SinkSettings());
    }
    void TearDown() override
    {
        // The filters are missing if set-up failed before creating them.
        if (source_ != nullptr) {
            // Stopping has to come before disconnecting, since a pin answers VFW_E_NOT_STOPPED
            // while its filter is paused or running. Both ends are disconnected because
            // disconnecting one pin leaves the other connected.
            source_->Stop();
            sink_->Stop();
            output_->Disconnect();
            sink_->InputPin()->Disconnect();
        }
        output_.Reset();
        sourceFilter_.Reset();
        sinkFilter_.Reset();
        ComTest::TearDown();
    }

    // Drops the previous filters before creating the new pair. Callers in this class must have
    // disconnected the old pins first if they had connected them.
    void Make(const CounterSettings& counter, const SinkSettings& sink)
    {
        output_.Reset();
        sourceFilter_.Reset();
        sinkFilter_.Reset();
        source_ = CounterSource::Create(counter);
        sink_ = RecordingSink::Create(sink);
        ASSERT_NE(source_, nullptr);
        ASSERT_NE(sink_, nullptr);
        sourceFilter_ = Adopt(source_);
        sinkFilter_ = Adopt(sink_);
        output_ = ComPtr<IPin>(source_->Stream());
    }

    // These two plain pointers own nothing. They give access to the test classes' extra methods
    // and are valid only as long as sourceFilter_ and sinkFilter_ below hold the same objects.
    CounterSource* source_ = nullptr;
    RecordingSink* sink_ = nullptr;
    ComPtr<IBaseFilter> sourceFilter_;
    ComPtr<IBaseFilter> sinkFilter_;
    ComPtr<IPin> output_;
};

TEST_F(PinTest, DescribesItselfAndCountsReferencesOnItsFilter)
{
    // The starting count is taken rather than assumed, because the fixture already holds
    // references through both the filter and the pin.
    const LONG filterReferences = ReferencesOf(sourceFilter_.Get());
    PIN_INFO info;
    ASSERT_EQ(output_->QueryPinInfo(&info), S_OK);
    EXPECT_EQ(info.pFilter, sourceFilter_.Get());
    EXPECT_EQ(info.dir, PINDIR_OUTPUT);
    EXPECT_STREQ(info.achName, L"Counter");
    // QueryPinInfo returns the filter with a reference that the caller must release, which is the
    // one extra counted here.
    EXPECT_EQ(ReferencesOf(sourceFilter_.Get()), filterReferences + 1);
    info.pFilter->Release();
    EXPECT_EQ(output_->QueryPinInfo(nullptr), E_POINTER);

    // The pin keeps no count of its own: a reference to it shows up on the filter, which therefore
    // lives as long as anyone holds the pin.
    output_->AddRef();
    EXPECT_EQ(ReferencesOf(sourceFilter_.Get()), filterReferences + 1);
    output_->Release();

    // Starts with the wrong answer, so the check below passes only if the call really wrote to it.
    PIN_DIRECTION direction = PINDIR_INPUT;
    EXPECT_EQ(output_->QueryDirection(&direction), S_OK);
    EXPECT_EQ(direction, PINDIR_OUTPUT);
    EXPECT_EQ(output_->QueryDirection(nullptr), E_POINTER);

    // The string comes from the COM task allocator and belongs to the caller, hence CoTaskMemFree.
    LPWSTR id = nullptr;
    ASSERT_EQ(output_->QueryId(&id), S_OK);
    EXPECT_STREQ(id, L"1");
    CoTaskMemFree(id);
    EXPECT_EQ(output_->QueryId(nullptr), E_POINTER);
}

TEST_F(PinTest, AnswersPinInterfacesOnly)
{
    struct Case {
        const char* name;
        const IID* iid;
        HRESULT expected;
    };
    const Case cases[] = {
        {"IPin", &IID_IPin, S_OK},
        {"IQualityControl", &IID_IQualityControl, S_OK},
        {"IUnknown", &IID_IUnknown, S_OK},
        {"IMemInputPin", &IID_IMemInputPin, E_NOINTERFACE},
        {"IBaseFilter", &IID_IBaseFilter, E_NOINTERFACE},
    };
    for (const Case& c : cases) {
        // A new pointer for each case releases the interface of the previous one.
        ComPtr<IUnknown> answer;
        EXPECT_EQ(output_->QueryInterface(*c.iid, answer.ReceiveVoid()), c.expected) << c.name;
    }
    ComPtr<IQualityControl> quality;
    ASSERT_EQ(output_.As(&quality), S_OK);
    EXPECT_EQ(quality->SetSink(nullptr), S_OK);
    // Quality messages are not handled by this pin, so even a well-formed one reports E_NOTIMPL.
    // Clearing the sink above is still accepted.
    EXPECT_EQ(quality->Notify(sinkFilter_.Get(), Quality{Famine, 500, 0, 0}), E_NOTIMPL);
}

TEST_F(PinTest, EnumeratesItsOneTypeAcrossSkipAndClone)
{
    ComPtr<IEnumMediaTypes> types;
    ASSERT_EQ(output_->EnumMediaTypes(types.Receive()), S_OK);
    EXPECT_EQ(output_->EnumMediaTypes(nullptr), E_POINTER);

    // Room for three while the pin offers one: the call fills one entry, reports a count of 1 and
    // answers S_FALSE because it fell short of the request.
    AM_MEDIA_TYPE* fetched[3] = {};
    ULONG count = 0;
    EXPECT_EQ(types->Next(3, fetched, &count), S_FALSE);
    ASSERT_EQ(count, 1u);
    CMediaType offered;
    MakeCounterMediaType(&offered);
    // The comparison works on a temporary copy, so the fetched record still has to be deleted
    // separately.
    EXPECT_TRUE(CMediaType(*fetched[0]) == offered);
    DeleteMediaType(fetched[0]);
    // The count pointer may be null only when a single type is requested. With two, the caller
    // could not tell how many entries were filled, so the next line expects E_INVALIDARG.
    EXPECT_EQ(types->Next(1, fetched, nullptr), S_FALSE);
    EXPECT_EQ(types->Next(2, fetched, nullptr), E_INVALIDARG);

    EXPECT_EQ(types->Reset(), S_OK);
    EXPECT_EQ(types->Skip(1), S_OK);
    EXPECT_EQ(types->Skip(1), S_FALSE);
    EXPECT_EQ(types->Reset(), S_OK);
    // A skip far beyond the list answers S_FALSE and leaves the enumerator at the end, which is
    // the position the clone below takes over.
    EXPECT_EQ(types->Skip(ULONG_MAX), S_FALSE);

    // A clone made past the end is at the end too, until it is reset.
    ComPtr<IEnumMediaTypes> clone;
    ASSERT_EQ(types->Clone(clone.Receive()), S_OK);
    EXPECT_EQ(clone->Next(1, fetched, &count), S_FALSE);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(clone->Reset(), S_OK);
    ASSERT_EQ(clone->Next(1, fetched, &count), S_OK);
    DeleteMediaType(fetched[0]);

    // A change of the pin's types puts enumerators out of step until Reset.
    source_->Stream()->IncrementTypeVersion();
    EXPECT_EQ(types->Next(1, fetched, &count), VFW_E_ENUM_OUT_OF_SYNC);
    EXPECT_EQ(types->Skip(1), VFW_E_ENUM_OUT_OF_SYNC);
    // Reset takes up the pin's new version and goes back to the first type, so the next fetch
    // succeeds again.
    EXPECT_EQ(types->Reset(), S_OK);
    ASSERT_EQ(types->Next(1, fetched, &count), S_OK);
    DeleteMediaType(fetched[0]);
}

TEST_F(PinTest, AcceptsOnlyATypeEqualToTheOneItOffers)
{
    struct Case {
        const char* name;
        void (*change)(CMediaType&);
        HRESULT expected;
    };
    // The sample size plays no part in media type equality, so changing it is still accepted.
    // Flipping a single bit in the format block is enough for a refusal.
    const Case cases[] = {
        {"the offered type", [](CMediaType&) {}, S_OK},
        {"another sample size", [](CMediaType& t) { t.SetSampleSize(1); }, S_OK},
        {"another subtype", [](CMediaType& t) { t.SetSubtype(&MEDIASUBTYPE_IEEE_FLOAT); }, S_FALSE},
        {"one format byte changed", [](CMediaType& t) { t.Format()[4] ^= 1; }, S_FALSE},
        {"no format", [](CMediaType& t) { t.ResetFormatBuffer(); }, S_FALSE},
    };
    for (const Case& c : cases) {
        CMediaType type;
        MakeCounterMediaType(&type);
        c.change(type);
        // S_FALSE is a success code, so the exact value is compared. SUCCEEDED would treat a
        // refusal as acceptance.
        EXPECT_EQ(output_->QueryAccept(&type), c.expected) << c.name;
    }
    EXPECT_EQ(output_->QueryAccept(nullptr), E_POINTER);
}

TEST_F(PinTest, UnconnectedPinReportsSoEverywhere)
{
    AM_MEDIA_TYPE type;
    // Fills the record with junk, so the null checks below pass only if the failing call cleared
    // it. Otherwise FreeMediaType would act on wild pointers.
    std::memset(&type, 0xCD, sizeof(type));
    EXPECT_EQ(output_->ConnectionMediaType(&type), VFW_E_NOT_CONNECTED);
    EXPECT_TRUE(IsEqualGUID(type.majortype, GUID_NULL));
    EXPECT_EQ(type.pbFormat, nullptr);
    EXPECT_EQ(type.pUnk, nullptr);
    FreeMediaType(type); // the record is safe to free
    EXPECT_EQ(output_->ConnectionMediaType(nullptr), E_POINTER);

    // A deliberately invalid address that is never dereferenced. It shows that the call overwrites
    // the output even when it fails.
    IPin* connected = reinterpret_cast<IPin*>(1);
    EXPECT_EQ(output_->ConnectedTo(&connected), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(connected, nullptr);
    // With nothing to undo, Disconnect answers S_FALSE rather than an error.
    EXPECT_EQ(output_->Disconnect(), S_FALSE);

    CounterStream* stream = source_->Stream();
    EXPECT_EQ(stream->DeliverBeginFlush(), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(stream->DeliverEndFlush(), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(stream->DeliverNewSegment(0, 10, 1.0), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(stream->DeliverEndOfStream(), VFW_E_NOT_CONNECTED);
    // The connection is checked before the sample, so even a null sample gets the not-connected
    // answer.
    EXPECT_EQ(stream->Deliver(nullptr), VFW_E_NOT_CONNECTED);
    IMediaSample* sample = nullptr;
    EXPECT_TRUE(FAILED(stream->GetDeliveryBuffer(&sample, nullptr, nullptr, 0)));
    EXPECT_EQ(sample, nullptr);
}

TEST_F(PinTest, RefusesTheCallsOfAnInputPin)
{
    CMediaType type;
    MakeCounterMediaType(&type);
    // An output pin only starts connections. Both the target and the type are good ones here, so
    // the refusal is about the direction of the pin alone.
    EXPECT_EQ(output_->ReceiveConnection(sink_->InputPin(), &type), E_UNEXPECTED);
    EXPECT_EQ(output_->EndOfStream(), E_UNEXPECTED);
    EXPECT_EQ(output_->BeginFlush(), E_UNEXPECTED);
    EXPECT_EQ(output_->EndFlush(), E_UNEXPECTED);
    EXPECT_EQ(output_->NewSegment(0, 10, 1.0), E_UNEXPECTED);
    EXPECT_EQ(output_->QueryInternalConnections(nullptr, nullptr), E_NOTIMPL);
    // Confirms that the refused ReceiveConnection left nothing behind.
    EXPECT_FALSE(static_cast<CBasePin*>(source_->Stream())->IsConnected());
}

TEST_F(PinTest, ConnectsWithAProposedTypeOrItsOwn)
{
    CMediaType offered;
    MakeCounterMediaType(&offered);
    CMediaType audioOnly(&MEDIATYPE_Audio);
    struct Case {
        const char* name;
        const AM_MEDIA_TYPE* proposed;
    };
    // The table stores addresses, so the two media types have to stay alive through the loop. The
    // null and partial cases make the pin search its own types, while the full type is tried as it
    // stands.
    const Case cases[] = {{"the full type", &offered}, {"no type", nullptr}, {"a partial type", &audioOnly}};
    for (const Case& c : cases) {
        ASSERT_EQ(output_->Connect(sink_->InputPin(), c.proposed), S_OK) << c.name;
        ComPtr<IPin> peer;
        EXPECT_EQ(output_->ConnectedTo(peer.Receive()), S_OK) << c.name;
        EXPECT_EQ(peer.Get(), sink_->InputPin()) << c.name;
        // Receive releases the peer held from the previous query before it takes the new one.
        EXPECT_EQ(sink_->InputPin()->ConnectedTo(peer.Receive()), S_OK) << c.name;
        EXPECT_EQ(peer.Get(), output_.Get()) << c.name;

        AM_MEDIA_TYPE type;
        ASSERT_EQ(output_->ConnectionMediaType(&type), S_OK) << c.name;
        EXPECT_TRUE(CMediaType(type) == offered) << c.name;
        // The caller gets its own format block, so freeing the record does not touch the type the
        // pin keeps.
        EXPECT_NE(type.pbFormat, source_->Stream()->CurrentMediaType().pbFormat) << c.name;
        FreeMediaType(type);
        EXPECT_EQ(output_->Connect(sink_->InputPin(), nullptr), VFW_E_ALREADY_CONNECTED) << c.name;

        EXPECT_EQ(output_->Disconnect(), S_OK) << c.name;
        // S_OK here shows that the sink was still connected: each side gives up its half of the
        // connection by itself, and a second call on the same side answers S_FALSE.
        EXPECT_EQ(sink_->InputPin()->Disconnect(), S_OK) << c.name;
        EXPECT_EQ(output_->Disconnect(), S_FALSE) << c.name;
    }
    EXPECT_EQ(output_->Connect(nullptr, nullptr), E_POINTER);
}

TEST_F(PinTest, RefusedConnectionsLeaveBothPinsUnconnected)
{
    CMediaType changed;
    MakeCounterMediaType(&changed);
    changed.Format()[2] ^= 1; // another sample rate
    CMediaType videoOnly(&MEDIATYPE_Video);
    CMediaType offered;
    MakeCounterMediaType(&offered);

    // This second source is created outside Make, so it survives the rebuilding of the other two
    // filters in each case.
    CounterSource* other = CounterSource::Create(CounterSettings());
    ASSERT_NE(other, nullptr);
    ComPtr<IBaseFilter> otherFilter = Adopt(other);

    struct Case {
        const char* name;
        GUID sinkAccepts;
        bool toAnotherOutput;
        const AM_MEDIA_TYPE* proposed;
        HRESULT expected;
    };
    // The code tells how the type was chosen. A complete type that is turned down gives
    // VFW_E_TYPE_NOT_ACCEPTED, while a null or partial one that leads to no agreement gives
    // VFW_E_NO_ACCEPTABLE_TYPES. A wrong direction is reported with or without a type.
    const Case cases[] = {
        {"a type the source does not offer", GUID_NULL, false, &changed, VFW_E_TYPE_NOT_ACCEPTED},
        {"a partial type nothing matches", GUID_NULL, false, &videoOnly, VFW_E_NO_ACCEPTABLE_TYPES},
        {"a type the sink refuses", MEDIATYPE_Video, false, &offered, VFW_E_TYPE_NOT_ACCEPTED},
        {"no type the sink accepts", MEDIATYPE_Video, false, nullptr, VFW_E_NO_ACCEPTABLE_TYPES},
        {"another output pin", GUID_NULL, true, nullptr, VFW_E_INVALID_DIRECTION},
        {"another output pin with a type", GUID_NULL, true, &offered, VFW_E_INVALID_DIRECTION},
    };
    for (const Case& c : cases) {
        SinkSettings settings;
        settings.acceptedMajorType = c.sinkAccepts;
        Make(CounterSettings(), settings);
        // Picked after Make, since the sink's pin is a new object in every case.
        IPin* target = c.toAnotherOutput ? static_cast<IPin*>(other->Stream()) : sink_->InputPin();
        EXPECT_EQ(output_->Connect(target, c.proposed), c.expected) << c.name;
        EXPECT_FALSE(static_cast<CBasePin*>(source_->Stream())->IsConnected()) << c.name;
        EXPECT_FALSE(sink_->Input().IsConnected()) << c.name;
        EXPECT_EQ(source_->Stream()->Allocator(), nullptr) << c.name;
    }
}

TEST_F(PinTest, ChoosesTheAllocatorFromTheInputPinsRequirements)
{
    struct Case {
        const char* name;
        SinkSettings sink;
        ALLOCATOR_PROPERTIES expectedRequest;
        bool sinksOwnAllocator;
    };
    SinkSettings silent;
    SinkSettings stating;
    stating.statesRequirements = true;
    // The order is buffer count, buffer size, alignment, prefix: 5 buffers of 8192 bytes with
    // alignment 0 and a prefix of 16.
    stating.requirements = ALLOCATOR_PROPERTIES{5, 8192, 0, 16};
    SinkSettings aligned = stating;
    aligned.requirements.cbAlign = 8;
    SinkSettings offering;
    offering.offersAllocator = true;
    // Without stated requirements the request is all zeros except for alignment, which becomes 1.
    // The stated {5, 8192, 0, 16} arrives as {5, 8192, 1, 16}, and an alignment of 8 passes
    // unchanged.
    const Case cases[] = {
        {"no requirements", silent, ALLOCATOR_PROPERTIES{0, 0, 1, 0}, false},
        {"alignment 0 becomes 1", stating, ALLOCATOR_PROPERTIES{5, 8192, 1, 16}, false},
        {"alignment kept", aligned, ALLOCATOR_PROPERTIES{5, 8192, 8, 16}, false},
        {"the input pin's allocator first", offering, ALLOCATOR_PROPERTIES{0, 0, 1, 0}, true},
    };
    for (const Case& c : cases) {
        Make(CounterSettings(), c.sink);
        ASSERT_EQ(output_->Connect(sink_->InputPin(), nullptr), S_OK) << c.name;
        CounterStream* stream = source_->Stream();
        // lastRequest holds what the stream was asked for when it decided the buffer size, before
        // the allocator settled on actual values.
        EXPECT_EQ(stream->lastRequest.cBuffers, c.expectedRequest.cBuffers) << c.name;
        EXPECT_EQ(stream->lastRequest.cbBuffer, c.expectedRequest.cbBuffer) << c.name;
        EXPECT_EQ(stream->lastRequest.cbAlign, c.expectedRequest.cbAlign) << c.name;
        EXPECT_EQ(stream->lastRequest.cbPrefix, c.expectedRequest.cbPrefix) << c.name;

        ASSERT_NE(stream->Allocator(), nullptr) << c.name;
        // Both ends must use one allocator, so the one the sink was told about has to be the one
        // the source kept.
        EXPECT_EQ(sink_->Input().NotifiedAllocator(), stream->Allocator()) << c.name;
        EXPECT_EQ(stream->Allocator() == sink_->Input().OwnAllocator(), c.sinksOwnAllocator) << c.name;
        ALLOCATOR_PROPERTIES actual = {};
        EXPECT_EQ(stream->Allocator()->GetProperties(&actual), S_OK) << c.name;
        // These are lower bounds because an allocator may grant more. They hold even where the
        // request was zero, so the source brings its own minimum of two buffers of 4096 bytes.
        EXPECT_GE(actual.cbBuffer, 4096) << c.name;
        EXPECT_GE(actual.cBuffers, 2) << c.name;

        EXPECT_EQ(output_->Disconnect(), S_OK) << c.name;
        // Disconnecting also gives up the allocator, so the next connection negotiates from the
        // start.
        EXPECT_EQ(stream->Allocator(), nullptr) << c.name;
        sink_->InputPin()->Disconnect();
    }
}

TEST_F(PinTest, FailedBufferDecisionFailsTheConnection)
{
    CounterSettings settings;
    settings.decideBufferSizeResult = VFW_E_SIZENOTSET;
    Make(settings, SinkSettings());
    CMediaType offered;
    MakeCounterMediaType(&offered);
    // The stream's own error code must reach the caller of Connect unchanged, and the types are
    // acceptable here, so nothing else can explain the failure.
    EXPECT_EQ(output_->Connect(sink_->InputPin(), &offered), VFW_E_SIZENOTSET);
    EXPECT_FALSE(static_cast<CBasePin*>(source_->Stream())->IsConnected());
    EXPECT_FALSE(sink_->Input().IsConnected());
}

TEST_F(PinTest, ConnectionChangesOnlyWhileStopped)
{
    ASSERT_EQ(output_->Connect(sink_->InputPin(), nullptr), S_OK);
    // The sink is never paused in this test, so the refusals come from the state of the source
    // filter alone.
    ASSERT_EQ(sourceFilter_->Pause(), S_OK);
    EXPECT_EQ(output_->Disconnect(), VFW_E_NOT_STOPPED);
    EXPECT_TRUE(static_cast<CBasePin*>(source_->Stream())->IsConnected());
    ASSERT_EQ(sourceFilter_->Stop(), S_OK);
    EXPECT_EQ(output_->Disconnect(), S_OK);

    // An unconnected source can be paused too, and even then a new connection has to wait until it
    // is stopped.
    ASSERT_EQ(sourceFilter_->Pause(), S_OK);
    EXPECT_EQ(output_->Connect(sink_->InputPin(), nullptr), VFW_E_NOT_STOPPED);
    ASSERT_EQ(sourceFilter_->Stop(), S_OK);
}

} // namespace
