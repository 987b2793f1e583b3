// CBaseFilter and CSource as a graph sees them, through the counter source.
#include "counter_source.h"
#include "counting_unknown.h"
#include "graph_test_support.h"
#include "registry_key.h"

#include <evcode.h>
#include <uuids.h>
#include <vfwmsgs.h>

#include <cwchar>
#include <string>

namespace {

// Gives each test a new, unconnected counter source. The filter is held twice: filter_ owns the
// reference that Create returned, while source_ is a plain pointer to the same object for members
// the COM interfaces don't offer, valid only as long as filter_ holds it.
class FilterTest : public ComTest {
protected:
    void SetUp() override
    {
        ComTest::SetUp();
        source_ = CounterSource::Create(CounterSettings());
        ASSERT_NE(source_, nullptr);
        filter_ = Adopt(source_);
    }
    void TearDown() override
    {
        // The filter goes before the base fixture is torn down, the reverse of the order in SetUp.
        filter_.Reset();
        ComTest::TearDown();
    }

    CounterSource* source_ = nullptr;
    ComPtr<IBaseFilter> filter_;
};

// Reads a reference count without changing it: at 3, AddRef makes it 4 and Release returns 3. The
// caller's own reference is part of the number, so the tests compare it with an earlier reading.
LONG ReferencesOf(IUnknown* object)
{
    object->AddRef();
    return static_cast<LONG>(object->Release());
}

// COM's identity rule: whichever interface a client holds, asking it for IUnknown must give the
// same pointer. The refused interfaces in the table must also leave the answer null.
TEST_F(FilterTest, AnswersTheFilterInterfacesWithOneIdentity)
{
    struct Case {
        const char* name;
        const IID* iid;
        HRESULT expected;
    };
    const Case cases[] = {
        {"IUnknown", &IID_IUnknown, S_OK},
        {"IPersist", &IID_IPersist, S_OK},
        {"IMediaFilter", &IID_IMediaFilter, S_OK},
        {"IBaseFilter", &IID_IBaseFilter, S_OK},
        {"IAMovieSetup", &IID_IAMovieSetup, S_OK},
        {"IPin", &IID_IPin, E_NOINTERFACE},
        {"IMediaSeeking", &IID_IMediaSeeking, E_NOINTERFACE},
        {"IDispatch", &IID_IDispatch, E_NOINTERFACE},
    };
    ComPtr<IUnknown> identity;
    ASSERT_EQ(filter_->QueryInterface(IID_IUnknown, identity.ReceiveVoid()), S_OK);
    for (const Case& c : cases) {
        ComPtr<IUnknown> answer;
        EXPECT_EQ(filter_->QueryInterface(*c.iid, answer.ReceiveVoid()), c.expected) << c.name;
        if (c.expected != S_OK) {
            EXPECT_FALSE(answer) << c.name;
            continue;
        }
        ComPtr<IUnknown> back;
        ASSERT_EQ(answer->QueryInterface(IID_IUnknown, back.ReceiveVoid()), S_OK) << c.name;
        EXPECT_EQ(back.Get(), identity.Get()) << c.name;
    }
    EXPECT_EQ(filter_->QueryInterface(IID_IBaseFilter, nullptr), E_POINTER);
}

// An aggregated filter passes AddRef, Release and QueryInterface on to its outer object. The outer
// count starts at 1, becomes 2 with the IBaseFilter pointer, and is back at 1 once everything
// handed out is released.
TEST_F(FilterTest, AggregatedFilterCountsOnItsOuterObject)
{
    CountingUnknown outer;
    CounterSource* inner = CounterSource::Create(CounterSettings(), &outer);
    ASSERT_NE(inner, nullptr);
    // The counter is static and runs on across tests, so only its growth from here means anything.
    const int destroyedBefore = CounterSource::destroyed;

    IBaseFilter* filter = nullptr;
    ASSERT_EQ(inner->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&filter)), S_OK);
    EXPECT_EQ(outer.references, 2);
    ComPtr<IUnknown> outerSeen;
    EXPECT_EQ(filter->QueryInterface(IID_IUnknown, outerSeen.ReceiveVoid()), S_OK);
    EXPECT_EQ(outerSeen.Get(), &outer);
    // This pointer also counts on the outer object, so it has to go before the count is expected
    // to be 1.
    outerSeen.Reset();
    filter->Release();
    EXPECT_EQ(outer.references, 1);

    // The outer object owns the inner one through its non-delegating unknown.
    inner->NonDelegatingRelease();
    EXPECT_EQ(CounterSource::destroyed, destroyedBefore + 1);
}

// With setupData left null there is nothing to register, which the filter reports as S_FALSE, a
// success code, and not as an error.
TEST_F(FilterTest, ReportsItsClassAndHasNoSetupData)
{
    CLSID clsid = GUID_NULL;
    EXPECT_EQ(filter_->GetClassID(&clsid), S_OK);
    EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_CounterSource));
    EXPECT_EQ(filter_->GetClassID(nullptr), E_POINTER);

    ComPtr<IAMovieSetup> setup;
    ASSERT_EQ(filter_.As(&setup), S_OK);
    EXPECT_EQ(setup->Register(), S_FALSE);
    EXPECT_EQ(setup->Unregister(), S_FALSE);
    EXPECT_EQ(filter_->QueryVendorInfo(nullptr), E_NOTIMPL);
}

TEST_F(FilterTest, RegistersItsSetupDataWithTheFilterMapper)
{
    const AMOVIESETUP_MEDIATYPE pinType = {&MEDIATYPE_Audio, &MEDIASUBTYPE_PCM};
    const AMOVIESETUP_PIN pin = {L"Output", FALSE, TRUE, FALSE, FALSE, &CLSID_NULL, nullptr, 1, &pinType};
    // The filter keeps only a pointer to this data, which points on to the pin and its type; all
    // are declared before the filter so that they outlive it. MERIT_DO_NOT_USE keeps graph
    // building from picking the test filter while it is registered.
    const AMOVIESETUP_FILTER setupData = {&CLSID_CounterSource, L"Counter source", MERIT_DO_NOT_USE, 1, &pin};
    CounterSettings settings;
    settings.setupData = &setupData;
    ComPtr<IBaseFilter> filter = Adopt(CounterSource::Create(settings));
    ASSERT_TRUE(filter);
    ComPtr<IAMovieSetup> setup;
    ASSERT_EQ(filter.As(&setup), S_OK);

    // Where the mapper keeps filters of the default category.
    const char* instanceKey = "CLSID\\{083863F1-70DE-11D0-BD40-00A0C911CE86}\\Instance\\"
                              "{5C0F37A2-9D44-4B7E-8E21-3A6B9F0C1D58}";
    // Opens the key afresh on each call, so it sees the registry as it is after Register and again
    // after Unregister.
    auto isRegistered = [instanceKey]() {
        RegistryKey key;
        return RegOpenKeyExA(HKEY_CLASSES_ROOT, instanceKey, 0, KEY_READ, key.Receive()) == ERROR_SUCCESS;
    };
    EXPECT_EQ(setup->Register(), S_OK);
    EXPECT_TRUE(isRegistered());
    EXPECT_EQ(setup->Unregister(), S_OK);
    EXPECT_FALSE(isRegistered());
}

// The steps run in order on one filter, each starting from the state the last one left; that is
// how Run is tried both from paused and from stopped. With its pin unconnected the stream has
// nobody to deliver to, so no worker thread may be created.
TEST_F(FilterTest, ChangesStateUnconnectedWithoutStartingAWorker)
{
    struct Step {
        const char* name;
        HRESULT (*change)(IBaseFilter*);
        FILTER_STATE expected;
    };
    const Step steps[] = {
        {"pause", [](IBaseFilter* f) { return f->Pause(); }, State_Paused},
        {"run", [](IBaseFilter* f) { return f->Run(0); }, State_Running},
        {"pause again", [](IBaseFilter* f) { return f->Pause(); }, State_Paused},
        {"stop", [](IBaseFilter* f) { return f->Stop(); }, State_Stopped},
        {"run from stopped", [](IBaseFilter* f) { return f->Run(0); }, State_Running},
        {"stop again", [](IBaseFilter* f) { return f->Stop(); }, State_Stopped},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(step.change(filter_.Get()), S_OK) << step.name;
        FILTER_STATE state = State_Stopped;
        EXPECT_EQ(filter_->GetState(0, &state), S_OK) << step.name;
        EXPECT_EQ(state, step.expected) << step.name;
    }
    EXPECT_EQ(filter_->GetState(0, nullptr), E_POINTER);
    EXPECT_EQ(source_->Stream()->threadCreates, 0);
}

// The filter must hold exactly one reference to its clock and give it back when the clock is
// replaced by null.
TEST_F(FilterTest, KeepsTheClockItIsGivenWithAReference)
{
    ComPtr<IReferenceClock> clock;
    ASSERT_EQ(CoCreateInstance(CLSID_SystemClock, nullptr, CLSCTX_INPROC_SERVER, IID_IReferenceClock,
                               clock.ReceiveVoid()),
              S_OK);
    const LONG before = ReferencesOf(clock.Get());
    EXPECT_EQ(filter_->SetSyncSource(clock.Get()), S_OK);
    EXPECT_EQ(ReferencesOf(clock.Get()), before + 1);

    ComPtr<IReferenceClock> answer;
    EXPECT_EQ(filter_->GetSyncSource(answer.Receive()), S_OK);
    EXPECT_EQ(answer.Get(), clock.Get());
    // The reference GetSyncSource added is dropped here; otherwise the count below would be one
    // above its starting value.
    answer.Reset();

    EXPECT_EQ(filter_->SetSyncSource(nullptr), S_OK);
    EXPECT_EQ(ReferencesOf(clock.Get()), before);
    // Having no clock is a success with a null answer, not a failure.
    EXPECT_EQ(filter_->GetSyncSource(answer.Receive()), S_OK);
    EXPECT_FALSE(answer);
    EXPECT_EQ(filter_->GetSyncSource(nullptr), E_POINTER);
}

TEST_F(FilterTest, EnumeratesPinsAcrossSkipCloneAndPinListChanges)
{
    ComPtr<IEnumPins> pins;
    ASSERT_EQ(filter_->EnumPins(pins.Receive()), S_OK);
    EXPECT_EQ(filter_->EnumPins(nullptr), E_POINTER);

    IPin* fetched[2] = {};
    // Starts at a value Next can't give, so the 1 expected below shows that it was written.
    ULONG count = 99;
    EXPECT_EQ(pins->Next(2, fetched, &count), S_FALSE);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(fetched[0], static_cast<IPin*>(source_->Stream()));
    fetched[0]->Release();
    // Without a count the caller could not tell how many of the two slots were filled, so null is
    // accepted only when one pin is asked for.
    EXPECT_EQ(pins->Next(2, fetched, nullptr), E_INVALIDARG);

    // Past the end, the enumerator and a clone of it stay at the end.
    EXPECT_EQ(pins->Reset(), S_OK);
    EXPECT_EQ(pins->Skip(5), S_FALSE);
    ComPtr<IEnumPins> clone;
    ASSERT_EQ(pins->Clone(clone.Receive()), S_OK);
    ComPtr<IPin> pin;
    EXPECT_EQ(clone->Next(1, pin.Receive(), nullptr), S_FALSE);
    EXPECT_FALSE(pin);
    EXPECT_EQ(clone->Reset(), S_OK);
    // With one pin, skipping 1 lands exactly on the end and succeeds, skipping 0 there still
    // succeeds, and skipping 1 more reports S_FALSE.
    EXPECT_EQ(clone->Skip(1), S_OK);
    EXPECT_EQ(clone->Skip(0), S_OK);
    EXPECT_EQ(clone->Skip(1), S_FALSE);

    // A pin added or removed puts every enumerator out of step until Reset.
    HRESULT hr = S_OK;
    // Constructing a stream adds it to the source's pins and deleting it takes it out again. After
    // Reset, Skip(2) therefore succeeds while there are two pins and gives S_FALSE once one is
    // left.
    auto* second = new CounterStream(&hr, source_);
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(pins->Next(1, pin.Receive(), nullptr), VFW_E_ENUM_OUT_OF_SYNC);
    EXPECT_EQ(pins->Skip(1), VFW_E_ENUM_OUT_OF_SYNC);
    EXPECT_EQ(pins->Clone(clone.Receive()), VFW_E_ENUM_OUT_OF_SYNC);
    EXPECT_EQ(pins->Reset(), S_OK);
    EXPECT_EQ(pins->Skip(2), S_OK);
    delete second;
    EXPECT_EQ(pins->Next(1, pin.Receive(), nullptr), VFW_E_ENUM_OUT_OF_SYNC);
    EXPECT_EQ(pins->Reset(), S_OK);
    EXPECT_EQ(pins->Skip(2), S_FALSE);
}

// Pin identifiers are decimal numbers counted from 1, so the only pin is "1"; "0", a number past
// the last pin, a word and an empty string are all not found.
TEST_F(FilterTest, FindsPinsByTheirNumberOnly)
{
    struct Case {
        const wchar_t* id;
        HRESULT expected;
    };
    const Case cases[] = {{L"1", S_OK},
                          {L"2", VFW_E_NOT_FOUND},
                          {L"0", VFW_E_NOT_FOUND},
                          {L"Counter", VFW_E_NOT_FOUND},
                          {L"", VFW_E_NOT_FOUND}};
    for (const Case& c : cases) {
        // A non-null start value, never dereferenced, so that a failed lookup has to be seen
        // setting the pointer to null.
        IPin* pin = reinterpret_cast<IPin*>(1);
        EXPECT_EQ(filter_->FindPin(c.id, &pin), c.expected) << c.id;
        if (c.expected == S_OK) {
            EXPECT_EQ(pin, static_cast<IPin*>(source_->Stream()));
            pin->Release();
        } else {
            EXPECT_EQ(pin, nullptr) << c.id;
        }
    }
    IPin* pin = nullptr;
    EXPECT_EQ(filter_->FindPin(nullptr, &pin), E_POINTER);
    EXPECT_EQ(filter_->FindPin(L"1", nullptr), E_POINTER);
}

// Follows the filter information before joining a graph, while in it and after leaving. The graph
// pointer comes with a reference that the caller must release, as the tests do.
TEST_F(FilterTest, FilterInfoNamesTheGraphWithAReferenceForTheCaller)
{
    FILTER_INFO info;
    EXPECT_EQ(filter_->QueryFilterInfo(&info), S_OK);
    EXPECT_STREQ(info.achName, L"");
    EXPECT_EQ(info.pGraph, nullptr);
    EXPECT_EQ(filter_->QueryFilterInfo(nullptr), E_POINTER);

    Graph graph;
    const LONG graphReferences = ReferencesOf(graph.builder.Get());
    ASSERT_EQ(graph.builder->AddFilter(filter_.Get(), L"Counter source"), S_OK);
    // Joining adds no reference of ours to the graph.
    EXPECT_EQ(ReferencesOf(graph.builder.Get()), graphReferences);

    EXPECT_EQ(filter_->QueryFilterInfo(&info), S_OK);
    EXPECT_STREQ(info.achName, L"Counter source");
    ASSERT_NE(info.pGraph, nullptr);
    EXPECT_EQ(ReferencesOf(graph.builder.Get()), graphReferences + 1);
    ComPtr<IUnknown> graphIdentity;
    ComPtr<IUnknown> infoIdentity;
    // Two interface pointers of one object may differ, so the objects are compared by their
    // IUnknown.
    graph.builder->QueryInterface(IID_IUnknown, graphIdentity.ReceiveVoid());
    info.pGraph->QueryInterface(IID_IUnknown, infoIdentity.ReceiveVoid());
    EXPECT_EQ(graphIdentity.Get(), infoIdentity.Get());
    info.pGraph->Release();

    ASSERT_EQ(graph.builder->RemoveFilter(filter_.Get()), S_OK);
    EXPECT_EQ(filter_->QueryFilterInfo(&info), S_OK);
    EXPECT_STREQ(info.achName, L"");
    EXPECT_EQ(info.pGraph, nullptr);
}

// The field holds MAX_FILTER_NAME characters with the terminator, 128 in all, so 127 of the 300
// remain. The name is given directly through JoinFilterGraph, with no graph needed.
TEST_F(FilterTest, LongNamesAreCutToTheFilterInfoField)
{
    const std::wstring longName(300, L'x');
    ASSERT_EQ(filter_->JoinFilterGraph(nullptr, longName.c_str()), S_OK);
    FILTER_INFO info;
    ASSERT_EQ(filter_->QueryFilterInfo(&info), S_OK);
    EXPECT_EQ(std::wcslen(info.achName), static_cast<size_t>(MAX_FILTER_NAME - 1));
}

// Outside a graph there is nobody to take an event, hence E_NOTIMPL. Inside one the event must
// arrive with its first parameter intact; its code lies in the range from EC_USER, left to
// applications, so it can't be mistaken for one of the system's.
TEST_F(FilterTest, NotifiesTheGraphItJoined)
{
    EXPECT_EQ(source_->NotifyEvent(EC_USER + 7, 11, 12), E_NOTIMPL);

    Graph graph;
    ASSERT_EQ(graph.builder->AddFilter(filter_.Get(), L"Counter source"), S_OK);
    EXPECT_EQ(source_->NotifyEvent(EC_USER + 7, 11, 12), S_OK);
    LONG_PTR param1 = 0;
    EXPECT_TRUE(graph.WaitForEvent(EC_USER + 7, 2000, &param1));
    EXPECT_EQ(param1, 11);
    ASSERT_EQ(graph.builder->RemoveFilter(filter_.Get()), S_OK);
}

} // namespace
