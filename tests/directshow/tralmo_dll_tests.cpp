// tralmo.dll as COM sees it: its exports, its class objects, the filter made
// by plain CoCreateInstance in either apartment, and when it may be unloaded.
#include "module_source_filter_clsid.h"
#include "module_writer.h"
#include "process_threads.h"
#include "program_run.h"
#include "settings_key.h"
#include "temp_folder.h"
#include "tralmo_registration.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <dshow.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using GetClassObjectEntry = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
using CanUnloadNowEntry = HRESULT(STDAPICALLTYPE*)();

// The DLL loaded into the test process, as COM would load it.
class LoadedDll {
public:
    // A failed load leaves a null handle, which the tests check through Get or through an entry
    // point that comes back null.
    LoadedDll() : module_(LoadLibraryW(TralmoDllPath().c_str())) {}
    ~LoadedDll()
    {
        if (module_ != nullptr) {
            FreeLibrary(module_);
        }
    }
    // A copy would free the same load a second time.
    LoadedDll(const LoadedDll&) = delete;
    LoadedDll& operator=(const LoadedDll&) = delete;

    HMODULE Get() const { return module_; }
    // Gives null when the name is not exported, so callers assert on the result. Entry must match
    // the real signature, as nothing checks the cast. The pointer is good only while this object
    // lives, because the destructor may unload the code behind it.
    template <class Entry> Entry Export(const char* name) const
    {
        // Through void*: FARPROC's own type says nothing of the real signature.
        return reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }

private:
    HMODULE module_;
};

class ComServer : public ::testing::Test {
protected:
    // Runs once for each suite, and the suites derived from this class inherit it, so each
    // registers the DLL anew. Forgetting any earlier registration first makes sure that the
    // entries in use are those regsvr32 has just written.
    static void SetUpTestSuite()
    {
        ForgetTralmoRegistration();
        ASSERT_EQ(RunRegsvr32(false), 0u);
    }
    static void TearDownTestSuite() { ForgetTralmoRegistration(); }

    // Creating and destroying filters writes the settings key back.
    SettingsKeySandbox settings_;
};

TEST_F(ComServer, ExportsItsFourEntryPointsUndecorated)
{
    const LoadedDll dll;
    ASSERT_NE(dll.Get(), nullptr);
    for (const char* name :
         {"DllGetClassObject", "DllCanUnloadNow", "DllRegisterServer", "DllUnregisterServer"}) {
        // GetProcAddress needs the exact name, so an export decorated the stdcall way, such as
        // _DllCanUnloadNow@0, would not be found.
        EXPECT_NE(GetProcAddress(dll.Get(), name), nullptr) << name;
    }
}

TEST_F(ComServer, CarriesItsProductNameAndVersion)
{
    const std::wstring path = TralmoDllPath();
    DWORD ignored = 0;
    const DWORD bytes = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(bytes, 0u);
    // A plain byte buffer. VerQueryValueW returns pointers into it and not copies, so it must
    // outlive productName and fixed.
    std::string block(bytes, '\0');
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, bytes, &block[0]));

    wchar_t* productName = nullptr;
    UINT productNameLength = 0;
    // 0409 is US English and 04B0 is code page 1200, Unicode. The name is looked up in that string
    // table alone.
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\040904B0\\ProductName",
                               reinterpret_cast<void**>(&productName), &productNameLength));
    EXPECT_EQ(std::wstring(productName), L"Tralmo Source Filter");

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedBytes = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedBytes));
    // The fixed signature of every VS_FIXEDFILEINFO; it confirms that the pointer leads to such a
    // structure before the version is read.
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // Major goes in the high word and minor in the low one: 1.2 would be 0x00010002. The patch
    // number below takes the high word of the second half, so 3 would be 0x00030000.
    EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(TRALMO_VERSION_MAJOR << 16 | TRALMO_VERSION_MINOR));
    EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(TRALMO_VERSION_PATCH << 16));
}

// Each apartment gets a thread of its own: a thread's apartment is fixed once chosen.
class ApartmentCreation : public ComServer, public ::testing::WithParamInterface<DWORD> {};

// The new thread only collects results, and the checks follow after the join. An assertion inside
// the lambda could leave it early, past the Release and CoUninitialize calls.
TEST_P(ApartmentCreation, CoCreateInstanceGivesTheFilterInTheCallersApartment)
{
    HRESULT initialised = E_FAIL;
    HRESULT created = E_FAIL;
    HRESULT queried = E_FAIL;
    CLSID classId = CLSID_NULL;
    // Starts as S_OK, the opposite of what is expected, so that a query that never ran cannot pass
    // for E_NOINTERFACE.
    HRESULT proxyQuery = S_OK;
    std::thread caller([&] {
        initialised = CoInitializeEx(nullptr, GetParam());
        IBaseFilter* filter = nullptr;
        created = CoCreateInstance(CLSID_ModuleSourceFilter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   reinterpret_cast<void**>(&filter));
        if (SUCCEEDED(created)) {
            // "Both": the object lives in this apartment. A proxy to another
            // apartment would answer IMultiQI (COM's proxy manager does).
            IUnknown* multiQi = nullptr;
            proxyQuery = filter->QueryInterface(IID_IMultiQI, reinterpret_cast<void**>(&multiQi));
            if (multiQi != nullptr) {
                multiQi->Release();
            }
            queried = filter->GetClassID(&classId);
            // The last reference must go before CoUninitialize closes the apartment the filter
            // lives in.
            filter->Release();
        }
        CoUninitialize();
    });
    // Until the join returns, the variables captured by reference belong to the other thread.
    caller.join();

    EXPECT_EQ(initialised, S_OK);
    ASSERT_EQ(created, S_OK);
    EXPECT_EQ(proxyQuery, E_NOINTERFACE);
    EXPECT_EQ(queried, S_OK);
    EXPECT_TRUE(IsEqualCLSID(classId, CLSID_ModuleSourceFilter));
}

INSTANTIATE_TEST_SUITE_P(BothThreadingModels, ApartmentCreation,
                         ::testing::Values(static_cast<DWORD>(COINIT_APARTMENTTHREADED),
                                           static_cast<DWORD>(COINIT_MULTITHREADED)),
                         [](const ::testing::TestParamInfo<DWORD>& info) {
                             // Test names may hold only letters, digits and underscores, and words
                             // tell the two apartments apart better than the flag values.
                             return info.param == COINIT_APARTMENTTHREADED ? std::string("SingleThreaded")
                                                                           : std::string("Multithreaded");
                         });

// The IDs are held by pointer, so they must be objects that last until the tests have run, as the
// namespace-scope constants used below do.
struct ClassObjectCase {
    const char* name;
    const CLSID* classId;
    const IID* interfaceId;
    HRESULT expected;
};

class ClassObjectRequest : public ComServer, public ::testing::WithParamInterface<ClassObjectCase> {};

TEST_P(ClassObjectRequest, AnswersAsCOMExpects)
{
    const LoadedDll dll;
    const auto getClassObject = dll.Export<GetClassObjectEntry>("DllGetClassObject");
    ASSERT_NE(getClassObject, nullptr);
    // Starts as a non-null dummy, so that finding null after a refusal proves that the entry point
    // cleared it.
    void* object = reinterpret_cast<void*>(1);

    EXPECT_EQ(getClassObject(*GetParam().classId, *GetParam().interfaceId, &object), GetParam().expected);

    if (SUCCEEDED(GetParam().expected)) {
        ASSERT_NE(object, nullptr);
        // The successful cases ask for IClassFactory or IUnknown, so the pointer can be used as
        // IUnknown. It is released here because the DLL is freed when the test returns.
        static_cast<IUnknown*>(object)->Release();
    } else {
        EXPECT_EQ(object, nullptr);
    }
}

// {11111111-2222-3333-4444-555555555555}: no class of ours.
const CLSID kForeignClassId = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};

// The first two differ only in the interface asked for. The next two name classes the DLL does not
// serve, one made up and one belonging to DirectShow itself. The last has the right class but an
// interface that its factory lacks, which calls for a different error.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClassObjectRequest,
    ::testing::Values(
        ClassObjectCase{"FactoryAsIClassFactory", &CLSID_ModuleSourceFilter, &IID_IClassFactory, S_OK},
        ClassObjectCase{"FactoryAsIUnknown", &CLSID_ModuleSourceFilter, &IID_IUnknown, S_OK},
        ClassObjectCase{"ForeignClass", &kForeignClassId, &IID_IClassFactory, CLASS_E_CLASSNOTAVAILABLE},
        ClassObjectCase{"GraphManagersClass", &CLSID_FilterGraph, &IID_IUnknown, CLASS_E_CLASSNOTAVAILABLE},
        ClassObjectCase{"FilterInterfaceOfTheFactory", &CLSID_ModuleSourceFilter, &IID_IBaseFilter,
                        E_NOINTERFACE}),
    [](const ::testing::TestParamInfo<ClassObjectCase>& info) { return std::string(info.param.name); });

// Takes a factory, a filter and a server lock, then gives them up one at a time. After each step
// DllCanUnloadNow must say S_FALSE as long as something is left.
TEST_F(ComServer, CanUnloadOnlyWhenNoFactoryFilterOrLockIsLeft)
{
    const LoadedDll dll;
    const auto getClassObject = dll.Export<GetClassObjectEntry>("DllGetClassObject");
    const auto canUnloadNow = dll.Export<CanUnloadNowEntry>("DllCanUnloadNow");
    ASSERT_NE(getClassObject, nullptr);
    ASSERT_NE(canUnloadNow, nullptr);
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    // The starting point: nothing has been handed out yet, so a later S_FALSE comes from what this
    // test holds.
    EXPECT_EQ(canUnloadNow(), S_OK);

    IClassFactory* factory = nullptr;
    ASSERT_EQ(getClassObject(CLSID_ModuleSourceFilter, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
              S_OK);
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    IBaseFilter* filter = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&filter)), S_OK);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    factory->Release();
    EXPECT_EQ(canUnloadNow(), S_FALSE) << "the filter and the lock are left";
    filter->Release();
    EXPECT_EQ(canUnloadNow(), S_FALSE) << "the lock is left";

    // The lock belongs to the DLL and not to the factory that set it, so a new factory can lift
    // it.
    ASSERT_EQ(getClassObject(CLSID_ModuleSourceFilter, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
              S_OK);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    // The factory keeps the DLL in use as well, so it has to go before the final S_OK can be
    // expected.
    factory->Release();
    EXPECT_EQ(canUnloadNow(), S_OK);
    CoUninitialize();
}

// A filter released while the thread that makes its module's seeking
// checkpoints is still at work ends that thread before the DLL may go: once
// DllCanUnloadNow allows it, unloading the DLL leaves no thread of ours
// running code that is gone. The module lasts hours with a looped note on
// every channel, so that the thread is still at work when the filter goes.
TEST_F(ComServer, ReleasedWhileItsCheckpointsAreMadeLetsTheDllGo)
{
    const fixtures::TempFolder folder;
    module_writer::ModuleDescription description =
        module_writer::SimpleModule(module_writer::ModuleFormat::It, 64 * 64, 31, 32);
    description.channels = 64;
    // Puts a copy of the pattern's first note on channels 1 to 63, beside the one already there.
    for (int channel = 1; channel < description.channels; ++channel) {
        // Must be a copy: push_back may move the events, and a reference to the first one would
        // then dangle.
        module_writer::NoteEvent note = description.patterns.front().events.front();
        note.channel = channel;
        description.patterns.front().events.push_back(note);
    }
    const std::wstring path =
        WideFromAnsi(module_writer::WriteModuleFile(description, folder.Path(), "hours.it"));
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Taken before the DLL is loaded, so that the difference after Load contains the threads
        // that came with it.
        const std::vector<DWORD> threadsBefore = fixtures::ThreadsOfThisProcess();
        std::vector<DWORD> ours;
        {
            // Lives in an inner scope so that the DLL is freed at the closing brace, before the
            // checks on what is left.
            const LoadedDll dll;
            const auto getClassObject = dll.Export<GetClassObjectEntry>("DllGetClassObject");
            const auto canUnloadNow = dll.Export<CanUnloadNowEntry>("DllCanUnloadNow");
            ASSERT_NE(getClassObject, nullptr);
            ASSERT_NE(canUnloadNow, nullptr);
            IClassFactory* factory = nullptr;
            ASSERT_EQ(getClassObject(CLSID_ModuleSourceFilter, IID_IClassFactory,
                                     reinterpret_cast<void**>(&factory)),
                      S_OK);
            IFileSourceFilter* source = nullptr;
            ASSERT_EQ(
                factory->CreateInstance(nullptr, IID_IFileSourceFilter, reinterpret_cast<void**>(&source)),
                S_OK);
            // Released early, which leaves the filter as the only thing that keeps the DLL in use.
            factory->Release();
            EXPECT_EQ(source->Load(path.c_str(), nullptr), S_OK);
            // The checkpoint thread, and any other the load made.
            ours = fixtures::ThreadsAddedSince(threadsBefore, fixtures::ThreadsOfThisProcess());
            // The last reference. The thread has to be finished when this returns, since the next
            // line asks at once and does not wait or retry.
            source->Release();
            EXPECT_EQ(canUnloadNow(), S_OK);
        }
        // A null handle shows that no other load of the DLL is outstanding. If it were still
        // mapped, the thread checks below would say nothing about code that is gone.
        EXPECT_EQ(GetModuleHandleW(L"tralmo.dll"), nullptr) << "the DLL is unloaded";
        for (DWORD id : ours) {
            EXPECT_FALSE(fixtures::ThreadOfThisProcessExists(id))
                << "thread " << id << " is left after the DLL went";
        }
    }
    CoUninitialize();
}

} // namespace
