// Registration of a factory table of this program's own into Wine's real
// registry and filter mapper, through the entry points every server of ours
// exports. In a test program the recorded module is the program itself, so
// its path is what InprocServer32 must name.
#include "com_initialization.h"
#include "com_ptr.h"
#include "com_server_entry_points.h"
#include "com_server_keys.h"
#include "dll_entry.h"
#include "factory_template.h"
#include "filter_mapper_lookup.h"
#include "filter_mapper_setup.h"
#include "filter_registration.h"
#include "guid_string.h"
#include "registry_key.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <olectl.h>
#include <strmif.h>
#include <uuids.h>

#include <string>
#include <thread>
#include <vector>

namespace {

const CLSID CLSID_RegistrationTestFilter = {
    0xaefcb251, 0xc048, 0x43a1, {0x97, 0x80, 0x11, 0xb6, 0x02, 0x54, 0x80, 0xbf}};
const CLSID CLSID_RegistrationTestObject = {
    0x5d0c4f3e, 0x8b1a, 0x4c27, {0xa6, 0x93, 0x1e, 0x7f, 0x20, 0xd4, 0x9c, 0x61}};
const WCHAR FilterName[] = L"Tralmo Registration Test Filter";
const WCHAR ObjectName[] = L"Tralmo Registration Test Object";

// The type MapperFindsPcmSource searches for; with another one the filter would be registered but
// not found.
const AMOVIESETUP_MEDIATYPE OutputTypes[] = {{&MEDIATYPE_Audio, &MEDIASUBTYPE_PCM}};
const AMOVIESETUP_PIN OutputPins[] = {
    {L"Output", FALSE, TRUE, FALSE, FALSE, &CLSID_NULL, nullptr, 1, OutputTypes}};
// The mapper entry is made from this: name, merit and the single output pin. The pin's name and
// type also appear as key names under the older mapper.
const AMOVIESETUP_FILTER FilterSetup = {&CLSID_RegistrationTestFilter, FilterName, MERIT_NORMAL, 1,
                                        OutputPins};

} // namespace

// A filter with setup data, and a plain COM class without any.
CFactoryTemplate g_Templates[] = {
    {FilterName, &CLSID_RegistrationTestFilter, nullptr, nullptr, &FilterSetup},
    {ObjectName, &CLSID_RegistrationTestObject, nullptr, nullptr, nullptr},
};
// Global like the table itself, so that the registration code can reach both by name.
int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);

// This program's own entries are a DirectShow server's: its filters' mapper
// entries, as tralmo.dll adds them to its COM classes.
HRESULT RegisterServerEntries()
{
    // Adds the mapper entries for those table classes that have setup data; the COM class keys are
    // not written here.
    return RegisterFilters(TRUE);
}

// A failure here makes DllUnregisterServer fail and leave the class keys in place, which one of
// the tests below relies on.
HRESULT UnregisterServerEntries()
{
    return RegisterFilters(FALSE);
}

namespace {

// The path is relative to HKEY_CLASSES_ROOT, as are the others here, and has the form CLSID\{...}.
std::wstring ClassKeyPath(REFCLSID classId)
{
    return std::wstring(L"CLSID\\") + FormatGuidWide(classId).data();
}

// Where Wine's filter mapper keeps a filter of the default category.
std::wstring MapperEntryPath(REFCLSID classId)
{
    return ClassKeyPath(CLSID_LegacyAmFilterCategory) + L"\\Instance\\" + FormatGuidWide(classId).data();
}

// False on any failure to open the key, not only when it is missing.
bool KeyExists(const std::wstring& path)
{
    RegistryKey key;
    return RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, key.Receive()) == ERROR_SUCCESS;
}

struct RegistryValue {
    // Starts as an error, so a value that was not read cannot pass for a successful one.
    LONG error = ERROR_FILE_NOT_FOUND;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;

    // For string values only. Registry strings usually include their terminating null, so the text
    // is cut at the first one: 10 bytes are 5 characters, and "Both" remains. Without a null, find
    // gives npos and substr keeps everything.
    std::wstring Text() const
    {
        std::wstring text(reinterpret_cast<const WCHAR*>(data.data()), data.size() / sizeof(WCHAR));
        return text.substr(0, text.find(L'\0'));
    }
};

RegistryValue ReadValue(const std::wstring& path, const WCHAR* name)
{
    RegistryValue value;
    DWORD sizeBytes = 0;
    // A first call without a buffer asks for the size, the second reads. RRF_NOEXPAND keeps an
    // expandable string as stored instead of replacing its variables. A null name reads the key's
    // default value.
    value.error = RegGetValueW(HKEY_CLASSES_ROOT, path.c_str(), name, RRF_RT_ANY | RRF_NOEXPAND, &value.type,
                               nullptr, &sizeBytes);
    if (value.error != ERROR_SUCCESS) {
        return value;
    }
    value.data.resize(sizeBytes);
    value.error = RegGetValueW(HKEY_CLASSES_ROOT, path.c_str(), name, RRF_RT_ANY | RRF_NOEXPAND, &value.type,
                               value.data.data(), &sizeBytes);
    // The size asked for first can be larger than what the read then delivers, so the vector is
    // cut to the bytes actually written.
    value.data.resize(sizeBytes);
    return value;
}

void ExpectString(const std::wstring& path, const WCHAR* name, const std::wstring& expected)
{
    const RegistryValue value = ReadValue(path, name);
    SCOPED_TRACE(std::string("value ") + (name != nullptr ? "named" : "default"));
    // Stops this helper on a failed read, so type and text are not compared for a value that is
    // not there.
    ASSERT_EQ(value.error, ERROR_SUCCESS);
    EXPECT_EQ(value.type, DWORD(REG_SZ));
    EXPECT_EQ(value.Text(), expected);
}

// Every value and subkey below `path`, in enumeration order, as text.
std::wstring DumpKey(HKEY parent, const std::wstring& path)
{
    RegistryKey key;
    if (RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ, key.Receive()) != ERROR_SUCCESS) {
        // A missing key leaves a text of its own in the dump, so a key that is absent once and
        // present once makes two dumps differ.
        return L"<missing " + path + L">";
    }
    std::wstring dump = L"[" + path + L"]\n";
    for (DWORD index = 0;; ++index) {
        WCHAR name[256];
        // The sizes are declared inside the loop because each call overwrites them with the
        // lengths it found. Carried over, a short name would leave too little room for a longer
        // one.
        DWORD nameCharacters = 256;
        BYTE data[1024];
        DWORD sizeBytes = sizeof(data);
        DWORD type = REG_NONE;
        if (RegEnumValueW(key.Get(), index, name, &nameCharacters, nullptr, &type, data, &sizeBytes) !=
            ERROR_SUCCESS) {
            break;
        }
        // Type and bytes go in as numbers, so binary data compares as exactly as text does.
        dump += name + std::wstring(L" type ") + std::to_wstring(type) + L" bytes";
        for (DWORD byte = 0; byte < sizeBytes; ++byte) {
            dump += L" " + std::to_wstring(data[byte]);
        }
        dump += L"\n";
    }
    for (DWORD index = 0;; ++index) {
        WCHAR name[256];
        DWORD nameCharacters = 256;
        if (RegEnumKeyExW(key.Get(), index, name, &nameCharacters, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        // Goes down with the open key as parent and the subkey's bare name as path, so each nested
        // heading shows only its own name.
        dump += DumpKey(key.Get(), name);
    }
    return dump;
}

// Everything a registration writes for both classes, joined into one string that can be compared
// before and after a step.
std::wstring DumpEntries()
{
    return DumpKey(HKEY_CLASSES_ROOT, ClassKeyPath(CLSID_RegistrationTestFilter)) +
           DumpKey(HKEY_CLASSES_ROOT, ClassKeyPath(CLSID_RegistrationTestObject)) +
           DumpKey(HKEY_CLASSES_ROOT, MapperEntryPath(CLSID_RegistrationTestFilter));
}

// Asks the filter mapper, as a graph would, for filters with an Audio/PCM
// output pin, and looks for our class among them.
bool MapperFindsPcmSource(REFCLSID classId)
{
    // Held for the whole function, since the filter mapper is a COM object and the test's thread
    // has no apartment of its own at this point.
    const ComInitialization com(COINIT_APARTMENTTHREADED);
    std::vector<std::wstring> classIds;
    EXPECT_EQ(FiltersWithPcmOutput(MERIT_DO_NOT_USE, &classIds), S_OK);
    return NamesClass(classIds, classId);
}

std::wstring ProgramPath()
{
    WCHAR path[MAX_PATH];
    const DWORD lengthCharacters = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // Uses the returned length, which does not count the terminating null. A null module names the
    // running program, matching the module recorded in SetUpTestSuite.
    return std::wstring(path, lengthCharacters);
}

class Registration : public testing::Test {
protected:
    // Records the module once, before the first test: registration takes the server's path from
    // it.
    static void SetUpTestSuite() { DllEntryPoint(GetModuleHandleW(nullptr), DLL_PROCESS_ATTACH, nullptr); }
    // Leaves nothing behind in the shared prefix, whatever a test did.
    void TearDown() override { DllUnregisterServer(); }
};

TEST_F(Registration, WritesTheComClassKeysOfEveryClass)
{
    ASSERT_EQ(DllRegisterServer(), S_OK);
    // Covers the class without setup data as well: the COM keys do not depend on whether an entry
    // is a filter.
    for (const CFactoryTemplate& factoryTemplate : g_Templates) {
        const std::wstring classKey = ClassKeyPath(*factoryTemplate.m_ClsID);
        SCOPED_TRACE(std::string(FormatGuid(*factoryTemplate.m_ClsID).data()));
        ExpectString(classKey, nullptr, factoryTemplate.m_Name);
        ExpectString(classKey + L"\\InprocServer32", nullptr, ProgramPath());
        ExpectString(classKey + L"\\InprocServer32", L"ThreadingModel", L"Both");
    }
}

TEST_F(Registration, EntersOnlyTheFilterInTheMapper)
{
    ASSERT_EQ(DllRegisterServer(), S_OK);

    const std::wstring entry = MapperEntryPath(CLSID_RegistrationTestFilter);
    ExpectString(entry, L"FriendlyName", FilterName);
    ExpectString(entry, L"CLSID", FormatGuidWide(CLSID_RegistrationTestFilter).data());
    const RegistryValue filterData = ReadValue(entry, L"FilterData");
    // FilterData is checked for presence and type only; that its content describes the pin is
    // shown by the mapper's search finding the filter.
    EXPECT_EQ(filterData.error, ERROR_SUCCESS);
    EXPECT_EQ(filterData.type, DWORD(REG_BINARY));
    EXPECT_TRUE(MapperFindsPcmSource(CLSID_RegistrationTestFilter));

    EXPECT_FALSE(KeyExists(MapperEntryPath(CLSID_RegistrationTestObject)));
}

TEST_F(Registration, RegisteringTwiceEqualsOnce)
{
    ASSERT_EQ(DllRegisterServer(), S_OK);
    const std::wstring once = DumpEntries();
    ASSERT_EQ(DllRegisterServer(), S_OK);
    // Compares every name, type and byte, so a second registration that added or altered something
    // would show.
    EXPECT_EQ(DumpEntries(), once);
}

TEST_F(Registration, UnregisteringRemovesClassKeysWithSubkeysAndTheMapperEntry)
{
    ASSERT_EQ(DllRegisterServer(), S_OK);
    // Something another tool added below the class key goes too.
    RegistryKey extra;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT,
                              (ClassKeyPath(CLSID_RegistrationTestFilter) + L"\\Extra\\Deeper").c_str(), 0,
                              nullptr, 0, KEY_WRITE, nullptr, extra.Receive(), nullptr),
              ERROR_SUCCESS);
    // Closed before the removal, so that no handle of the test's own is open on a key about to be
    // deleted.
    extra.Close();

    ASSERT_EQ(DllUnregisterServer(), S_OK);
    EXPECT_FALSE(KeyExists(ClassKeyPath(CLSID_RegistrationTestFilter)));
    EXPECT_FALSE(KeyExists(ClassKeyPath(CLSID_RegistrationTestObject)));
    EXPECT_FALSE(KeyExists(MapperEntryPath(CLSID_RegistrationTestFilter)));
    // Asks the mapper as well as the registry, so a filter it still offered without its key would
    // be noticed.
    EXPECT_FALSE(MapperFindsPcmSource(CLSID_RegistrationTestFilter));

    EXPECT_EQ(DllUnregisterServer(), S_OK) << "nothing left to remove is success";
}

TEST_F(Registration, UnregisteringKeepsTheClassKeysWhenTheMapperEntryCannotGo)
{
    ASSERT_EQ(DllRegisterServer(), S_OK);
    // A key with a subkey cannot be deleted, so the mapper's removal fails.
    const std::wstring blocker = MapperEntryPath(CLSID_RegistrationTestFilter) + L"\\Blocker";
    RegistryKey blockerKey;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, blocker.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                              blockerKey.Receive(), nullptr),
              ERROR_SUCCESS);
    blockerKey.Close();

    // The refused deletion reaches the caller as an HRESULT. Both class keys remain, even that of
    // the plain COM class, so the server is not left half removed and unregistering can be tried
    // again.
    EXPECT_EQ(DllUnregisterServer(), HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(KeyExists(ClassKeyPath(CLSID_RegistrationTestFilter)));
    EXPECT_TRUE(KeyExists(ClassKeyPath(CLSID_RegistrationTestObject)));

    // Takes the obstacle away again; otherwise the removal in TearDown would fail in the same way
    // and leave the entries for later tests.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, blocker.c_str()), ERROR_SUCCESS);
}

// regsvr32 initialises COM first; other callers may not, or may be in the
// multithreaded apartment. Registration must work in each and leave the
// thread's apartment as it found it.
TEST_F(Registration, WorksInAnyApartmentAndLeavesItAsItWas)
{
    struct Case {
        const char* name;
        bool initialise;
        // Not read when initialise is false.
        DWORD apartment;
    };
    const Case cases[] = {
        {"no apartment", false, 0},
        {"single-threaded apartment", true, COINIT_APARTMENTTHREADED},
        {"multithreaded apartment", true, COINIT_MULTITHREADED},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // These start as failures so that a step that did not run cannot count as success.
        HRESULT registered = E_FAIL;
        HRESULT apartmentBefore = E_FAIL;
        HRESULT apartmentAfter = E_FAIL;
        // Apartments belong to threads. A new thread starts without having initialised COM,
        // whatever the test's own thread has done, so each case sets up exactly the state it
        // names.
        std::thread caller([&] {
            HRESULT initialised = E_FAIL;
            if (testCase.initialise) {
                initialised = CoInitializeEx(nullptr, testCase.apartment);
            }
            APTTYPE type;
            APTTYPEQUALIFIER qualifier;
            // Only the results are compared. In the first case the call is expected to report that
            // COM is not initialised; had registration left COM initialised on the thread, the
            // second call would give S_OK instead.
            apartmentBefore = CoGetApartmentType(&type, &qualifier);
            registered = DllRegisterServer();
            apartmentAfter = CoGetApartmentType(&type, &qualifier);
            // Balances only a CoInitializeEx that succeeded. In the first case initialised is
            // still E_FAIL, so nothing is undone.
            if (SUCCEEDED(initialised)) {
                CoUninitialize();
            }
        });
        // The three results are written by the other thread and may be read only after it has
        // ended.
        caller.join();
        EXPECT_EQ(registered, S_OK);
        EXPECT_EQ(apartmentAfter, apartmentBefore);
        EXPECT_TRUE(KeyExists(MapperEntryPath(CLSID_RegistrationTestFilter)));
        // Each case starts from an empty registry, so the key check above cannot succeed on what
        // the case before it wrote.
        ASSERT_EQ(DllUnregisterServer(), S_OK);
    }
}

// Where IFilterMapper2 is missing, the older interface takes the entry.
TEST_F(Registration, OlderFilterMapperRegistersAndRemovesThePins)
{
    // Declared before mapper, so it is destroyed after it: the interface must be released while
    // COM is still initialised.
    const ComInitialization com(COINIT_APARTMENTTHREADED);
    ComPtr<IFilterMapper> mapper;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterMapper, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper,
                               mapper.ReceiveVoid()),
              S_OK);
    // As in registration, the COM class key comes first; the older mapper keeps the pins below it.
    ASSERT_EQ(RegisterComServer(g_Templates[0], ProgramPath().c_str()), S_OK);

    // Passes the older interface directly, so this path is tested even though the newer mapper is
    // present.
    ASSERT_EQ(SetUpFilter(*mapper.Get(), FilterSetup, TRUE), S_OK);
    const std::wstring classId = FormatGuidWide(CLSID_RegistrationTestFilter).data();
    // The older mapper splits the entry: the name is the default value of a key below Filter,
    // while pins and their types become keys below the COM class key.
    ExpectString(L"Filter\\" + classId, nullptr, FilterName);
    const std::wstring pinTypeKey = ClassKeyPath(CLSID_RegistrationTestFilter) + L"\\Pins\\Output\\Types\\" +
                                    FormatGuidWide(MEDIATYPE_Audio).data() + L"\\" +
                                    FormatGuidWide(MEDIASUBTYPE_PCM).data();
    EXPECT_TRUE(KeyExists(pinTypeKey));
    const RegistryValue direction =
        ReadValue(ClassKeyPath(CLSID_RegistrationTestFilter) + L"\\Pins\\Output", L"Direction");
    ASSERT_EQ(direction.error, ERROR_SUCCESS);
    // Checked before the cast below, which reads the bytes as one DWORD.
    ASSERT_EQ(direction.data.size(), sizeof(DWORD));
    EXPECT_EQ(*reinterpret_cast<const DWORD*>(direction.data.data()), DWORD(TRUE)) << "an output pin";

    // Must remove both parts, the Filter key and the pins. The class key written by
    // RegisterComServer is left to TearDown.
    ASSERT_EQ(SetUpFilter(*mapper.Get(), FilterSetup, FALSE), S_OK);
    EXPECT_FALSE(KeyExists(L"Filter\\" + classId));
    EXPECT_FALSE(KeyExists(ClassKeyPath(CLSID_RegistrationTestFilter) + L"\\Pins"));
}

} // namespace
