// The class factory and the DLL entry helpers over a factory table of
// this program's own: one working class and classes whose create functions
// fail in each way a create function can.
#include "class_factory.h"
#include "com_ptr.h"
#include "dll_entry.h"
#include "factory_template.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <objidl.h>

#include <new>
#include <utility>
#include <vector>

namespace {

const CLSID CLSID_TestObject = {0x8ad2b994, 0x0238, 0x4184, {0xa9, 0x4b, 0xe2, 0xa5, 0x71, 0x5f, 0xcd, 0x7f}};
const CLSID CLSID_FailingObject = {
    0xff63c24e, 0x71e9, 0x495b, {0x89, 0xc4, 0x2f, 0xe5, 0x72, 0x4c, 0x40, 0x95}};
const CLSID CLSID_NullObject = {0xa904ba72, 0x70e6, 0x4fe0, {0xb2, 0x4b, 0x5a, 0x2d, 0x06, 0xde, 0x62, 0xe7}};
const CLSID CLSID_NullObjectWithFailure = {
    0x3c0447ce, 0x6bef, 0x41aa, {0x9e, 0xd5, 0x62, 0x0c, 0xdc, 0x30, 0x29, 0x0f}};
const CLSID CLSID_ThrowingObject = {
    0xeb9cd3d5, 0xceeb, 0x4f05, {0x99, 0x62, 0xd7, 0xe6, 0x9e, 0x55, 0xaa, 0xd5}};
// Left out of g_Templates on purpose, for the lookup that must fail.
const CLSID CLSID_NotInTable = {0x6736ba00, 0x6567, 0x4332, {0x99, 0x52, 0xec, 0x5e, 0x97, 0xff, 0x41, 0x4e}};

// A COM object with one interface of its own.
class TestObject : public ForwardingUnknown<CUnknown, IPersist> {
public:
    // Counts constructions and is not lowered by destruction, so the tests compare differences.
    // Whether an object is still alive is read from CUnknown::ObjectsActive instead.
    explicit TestObject(LPUNKNOWN outer) : ForwardingUnknown(TEXT("TestObject"), outer) { ++constructed; }

    // Answers IPersist itself and leaves the rest, a null ppv included, to CUnknown, which also
    // knows IUnknown. GetInterface hands the pointer out with a reference added.
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv != nullptr && IsEqualIID(riid, IID_IPersist)) {
            return GetInterface(static_cast<IPersist*>(this), ppv);
        }
        return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }

    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* classId) override
    {
        *classId = CLSID_TestObject;
        return S_OK;
    }

    static int constructed;
};
int TestObject::constructed = 0;

// Leaves the result alone, which the factory takes as success.
CUnknown* CreateTestObject(LPUNKNOWN outer, HRESULT* /*result*/)
{
    return new TestObject(outer);
}

// Returns an object and a failure together. The caller must then destroy the object and pass on
// the code, or the object would leak.
CUnknown* CreateFailingObject(LPUNKNOWN outer, HRESULT* result)
{
    *result = E_ACCESSDENIED;
    return new TestObject(outer);
}

// Neither an object nor an error code: the factory has to supply the failure itself, and the tests
// expect E_OUTOFMEMORY.
CUnknown* CreateNullObject(LPUNKNOWN, HRESULT*)
{
    return nullptr;
}

// Here the function's own code has to win over the E_OUTOFMEMORY used when there is none.
CUnknown* CreateNullObjectWithFailure(LPUNKNOWN, HRESULT* result)
{
    *result = E_INVALIDARG;
    return nullptr;
}

// An exception must not leave a COM method, so the factory has to catch this one and turn it into
// E_OUTOFMEMORY.
CUnknown* CreateThrowingObject(LPUNKNOWN, HRESULT*)
{
    throw std::bad_alloc();
}

std::vector<std::pair<BOOL, const CLSID*>> g_initCalls;

// Stores the class ID's address, not a copy. The comparison in the entry point test is therefore
// one of pointers, and holds because the table names the same CLSID_TestObject.
void RecordInit(BOOL loading, const CLSID* classId)
{
    g_initCalls.emplace_back(loading, classId);
}

} // namespace

// Outside the unnamed namespace because the DLL entry helpers refer to the table and its count by
// these global names. Only the first entry has an init routine, and none has filter setup data.
CFactoryTemplate g_Templates[] = {
    {L"Test Object", &CLSID_TestObject, CreateTestObject, RecordInit, nullptr},
    {L"Failing Object", &CLSID_FailingObject, CreateFailingObject, nullptr, nullptr},
    {L"Null Object", &CLSID_NullObject, CreateNullObject, nullptr, nullptr},
    {L"Null Object With Failure", &CLSID_NullObjectWithFailure, CreateNullObjectWithFailure, nullptr,
     nullptr},
    {L"Throwing Object", &CLSID_ThrowingObject, CreateThrowingObject, nullptr, nullptr},
};
// Computed from the array, so an entry added to the table is counted without a change here.
int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);

namespace {

// Gives an empty pointer if the lookup fails, which is why callers assert on it before use.
ComPtr<IClassFactory> GetFactory(REFCLSID classId)
{
    ComPtr<IClassFactory> factory;
    EXPECT_EQ(DllGetClassObjectFromTemplates(classId, IID_IClassFactory, factory.ReceiveVoid()), S_OK);
    return factory;
}

TEST(DllGetClassObject, AnswersOnlyTableClassesAsUnknownOrClassFactory)
{
    struct Case {
        const char* name;
        const CLSID* classId;
        const IID* riid;
        HRESULT expected;
    };
    const Case cases[] = {
        {"class factory", &CLSID_TestObject, &IID_IClassFactory, S_OK},
        {"unknown", &CLSID_TestObject, &IID_IUnknown, S_OK},
        {"other class", &CLSID_NotInTable, &IID_IClassFactory, CLASS_E_CLASSNOTAVAILABLE},
        {"other interface", &CLSID_TestObject, &IID_IPersist, E_NOINTERFACE},
        {"class factory interface as class", &IID_IClassFactory, &IID_IClassFactory,
         CLASS_E_CLASSNOTAVAILABLE},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Starts as a non-null value that is not dereferenced, so a null afterwards proves that
        // the failing call cleared it.
        void* object = reinterpret_cast<void*>(1);
        ASSERT_EQ(DllGetClassObjectFromTemplates(*testCase.classId, *testCase.riid, &object),
                  testCase.expected);
        if (FAILED(testCase.expected)) {
            EXPECT_EQ(object, nullptr);
            continue;
        }
        ComPtr<IUnknown> unknown;
        // Attach takes over the reference the call returned without adding one; a further AddRef
        // would keep the factory alive and fail the leak check at the end.
        unknown.Attach(static_cast<IUnknown*>(object));
        ComPtr<IClassFactory> factory;
        EXPECT_EQ(unknown.As(&factory), S_OK);
    }
    EXPECT_EQ(DllGetClassObjectFromTemplates(CLSID_TestObject, IID_IClassFactory, nullptr), E_POINTER);
    // Meaningful only here, after the loop's pointers have gone out of scope: one factory left
    // over from any case would give S_FALSE.
    EXPECT_EQ(DllCanUnloadNowFromTemplates(), S_OK) << "a factory was leaked";
}

TEST(ClassFactory, CreateInstanceHandsBackTheObjectOrDestroysIt)
{
    struct Case {
        const char* name;
        const CLSID* classId;
        const IID* riid;
        HRESULT expected;
        int objectsMade;
    };
    // The second and third cases construct an object that the caller does not get, so the factory
    // has to destroy it. In the last three nothing is constructed, and only the error code
    // differs.
    const Case cases[] = {
        {"working class", &CLSID_TestObject, &IID_IPersist, S_OK, 1},
        {"interface the object lacks", &CLSID_TestObject, &IID_IStream, E_NOINTERFACE, 1},
        {"object returned with a failure", &CLSID_FailingObject, &IID_IPersist, E_ACCESSDENIED, 1},
        {"no object and no failure", &CLSID_NullObject, &IID_IPersist, E_OUTOFMEMORY, 0},
        {"no object and a failure", &CLSID_NullObjectWithFailure, &IID_IPersist, E_INVALIDARG, 0},
        {"create function throws", &CLSID_ThrowingObject, &IID_IPersist, E_OUTOFMEMORY, 0},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        ComPtr<IClassFactory> factory = GetFactory(*testCase.classId);
        ASSERT_TRUE(factory);
        // Read when the factory already exists, so the difference below concerns the created
        // object alone.
        const LONG objectsBefore = CUnknown::ObjectsActive();
        const int constructedBefore = TestObject::constructed;

        void* object = reinterpret_cast<void*>(1);
        ASSERT_EQ(factory->CreateInstance(nullptr, *testCase.riid, &object), testCase.expected);
        EXPECT_EQ(TestObject::constructed - constructedBefore, testCase.objectsMade);
        if (FAILED(testCase.expected)) {
            EXPECT_EQ(object, nullptr);
            EXPECT_EQ(CUnknown::ObjectsActive(), objectsBefore) << "the failed object is still alive";
            continue;
        }
        ComPtr<IPersist> persist;
        // Takes over the reference from CreateInstance, so clearing persist below drops the only
        // one and the object count must return to its old value.
        persist.Attach(static_cast<IPersist*>(object));
        CLSID classId = CLSID_NULL;
        EXPECT_EQ(persist->GetClassID(&classId), S_OK);
        EXPECT_TRUE(IsEqualCLSID(classId, CLSID_TestObject));
        EXPECT_EQ(CUnknown::ObjectsActive(), objectsBefore + 1);
        persist = nullptr;
        EXPECT_EQ(CUnknown::ObjectsActive(), objectsBefore);
    }
    EXPECT_EQ(DllCanUnloadNowFromTemplates(), S_OK);
}

// An aggregating object that only counts its references.
class CountingOuter : public IUnknown {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override
    {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override { return --references; }

    // Starts at 1, standing for the test's own hold. Release does not delete at 0, since the
    // object lives on the stack.
    ULONG references = 1;
};

TEST(ClassFactory, AggregatesOnlyThroughUnknown)
{
    ComPtr<IClassFactory> factory = GetFactory(CLSID_TestObject);
    ASSERT_TRUE(factory);
    CountingOuter outer;
    const int constructedBefore = TestObject::constructed;

    void* object = reinterpret_cast<void*>(1);
    // With an outer object, only IUnknown may be asked for: the outer needs the inner object's own
    // unknown to control its lifetime. The request is refused before anything is constructed, as
    // the unchanged count shows.
    EXPECT_EQ(factory->CreateInstance(&outer, IID_IPersist, &object), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(TestObject::constructed, constructedBefore);

    ComPtr<IUnknown> inner;
    ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, inner.ReceiveVoid()), S_OK);
    // The inner unknown is the object's own; its interfaces count on the outer object.
    ComPtr<IPersist> persist;
    ASSERT_EQ(inner.As(&persist), S_OK);
    // From 1 to 2 and back to 1: the reference to IPersist is counted on the outer object, while
    // holding inner itself adds nothing to it.
    EXPECT_EQ(outer.references, 2u);
    persist = nullptr;
    EXPECT_EQ(outer.references, 1u);
    // Releases the inner object's own unknown, which ends the object. The S_FALSE that follows is
    // thus due to the factory alone.
    inner = nullptr;
    EXPECT_EQ(DllCanUnloadNowFromTemplates(), S_FALSE) << "the factory is still held";
}

TEST(DllCanUnloadNow, WaitsForServerLocksFactoriesAndObjects)
{
    ASSERT_EQ(DllCanUnloadNowFromTemplates(), S_OK);

    ComPtr<IClassFactory> factory = GetFactory(CLSID_TestObject);
    ASSERT_TRUE(factory);
    EXPECT_EQ(DllCanUnloadNowFromTemplates(), S_FALSE) << "factory held";

    // From here the reasons to stay loaded replace one another: the lock outlives the factory,
    // then the object outlives both. Each check has a single reason left, so one that was not
    // counted would show as S_OK.
    ASSERT_EQ(factory->LockServer(TRUE), S_OK);
    factory = nullptr;
    EXPECT_EQ(DllCanUnloadNowFromTemplates(), S_FALSE) << "server locked";

    factory = GetFactory(CLSID_TestObject);
    ComPtr<IPersist> persist;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPersist, persist.ReceiveVoid()), S_OK);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    factory = nullptr;
    EXPECT_EQ(DllCanUnloadNowFromTemplates(), S_FALSE) << "object alive";

    persist = nullptr;
    EXPECT_EQ(DllCanUnloadNowFromTemplates(), S_OK);
}

TEST(ClassFactory, UnlockWithoutLockCancelsNoOtherLock)
{
    ComPtr<IClassFactory> factory = GetFactory(CLSID_TestObject);
    ASSERT_TRUE(factory);
    // The lock count must stay at 0. Had it gone to -1, the next lock would bring it to 0 and the
    // server would seem free to unload while locked.
    EXPECT_EQ(factory->LockServer(FALSE), E_UNEXPECTED);
    ASSERT_EQ(factory->LockServer(TRUE), S_OK);
    factory = nullptr;
    EXPECT_EQ(DllCanUnloadNowFromTemplates(), S_FALSE) << "the lock was lost";

    factory = GetFactory(CLSID_TestObject);
    // Locks belong to the server, not to one factory: this factory releases the lock taken through
    // the earlier one.
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    factory = nullptr;
    EXPECT_EQ(DllCanUnloadNowFromTemplates(), S_OK);
}

TEST(DllEntryPoint, RecordsTheModuleAndCallsInitRoutinesOnAttachAndDetach)
{
    const HINSTANCE module = GetModuleHandleW(nullptr);
    // The list is global to the program, so entries from earlier calls are dropped first.
    g_initCalls.clear();

    EXPECT_TRUE(DllEntryPoint(module, DLL_PROCESS_ATTACH, nullptr));
    EXPECT_EQ(DllModuleHandle(), module);
    // Thread events succeed too but must not reach the init routines; the expected list below has
    // no entry for them.
    EXPECT_TRUE(DllEntryPoint(module, DLL_THREAD_ATTACH, nullptr));
    EXPECT_TRUE(DllEntryPoint(module, DLL_THREAD_DETACH, nullptr));
    EXPECT_TRUE(DllEntryPoint(module, DLL_PROCESS_DETACH, nullptr));

    // Only the template with an init routine is called, once per process event.
    const std::vector<std::pair<BOOL, const CLSID*>> expected = {{TRUE, &CLSID_TestObject},
                                                                 {FALSE, &CLSID_TestObject}};
    EXPECT_EQ(g_initCalls, expected);
}

} // namespace
