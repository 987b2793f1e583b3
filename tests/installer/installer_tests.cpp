// The installer as an administrator meets it on 64-bit Windows, in a 64-bit
// prefix that never saw Tralmo: silent install, each DLL registered in its own
// registry view, a 64-bit and a 32-bit player each playing a module through
// the entries of its own view, silent uninstall, install after uninstall and
// over an install, and a registration that fails.
#include "byte_stream_handler_clsid.h"
#include "byte_stream_handler_entries.h"
#include "com_ptr.h"
#include "guid_string.h"
#include "module_extensions.h"
#include "module_stream_subtypes.h"
#include "module_writer.h"
#include "preview_handler_clsid.h"
#include "preview_handler_entries.h"
#include "program_run.h"
#include "property_handler_clsid.h"
#include "property_handler_entries.h"
#include "registry_entries.h"
#include "registry_probe.h"
#include "settings_key_path.h"
#include "temp_folder.h"
#include "tralmo_registration.h"

#include <gtest/gtest.h>

#include <shlobj.h>
#include <shobjidl.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Every DLL the installer holds, tralmo.dll first.
const char* const kInstalledDlls[] = {TRALMO_INSTALLED_DLLS};
// This path lies below a redirected part of the registry, so reads name a view; an install has the
// key in the 64-bit view alone.
const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tralmo";
const wchar_t kUninstaller[] = L"uninstall.exe";
const wchar_t kSettingsProgram[] = L"tralmo_settings.exe";
// The licences an install carries beside the uninstaller, with CRLF line
// ends: where they are below its folder, and their files in the checkout.
struct InstalledLicense {
    // Relative to the 64-bit install folder.
    const wchar_t* installedPath;
    // Relative to the source checkout, with forward slashes because it is joined to a Unix path.
    const char* sourcePath;
};
// The first entry lies beside the uninstaller and the others in kLicenseFolder. ExpectInstalled
// counts on this split: with four entries it wants three files in that folder.
const InstalledLicense kLicenses[] = {
    {L"LICENSE.txt", "LICENSE"},
    {L"third_party_licenses\\DUMB.txt", "third_party_licenses/DUMB.txt"},
    {L"third_party_licenses\\MinGW-w64-runtime.txt", "third_party_licenses/MinGW-w64-runtime.txt"},
    {L"third_party_licenses\\winpthreads.txt", "third_party_licenses/winpthreads.txt"},
};
const wchar_t kLicenseFolder[] = L"third_party_licenses";
// Long enough for two regsvr32 runs on a loaded machine.
const DWORD kInstallerTimeoutMilliseconds = 120000;

// One architecture's side of an install.
struct View {
    // Labels failures and names the WAV file that the view's player writes.
    const char* name;
    // Besides choosing the view for registry reads, this tells ExpectInstalled which folder is the
    // main one.
    REGSAM registryView;
    const wchar_t* folder; // the Program Files folder, as 64-bit programs see it
    // The same path as `folder`, kept narrow because the registry helpers compare narrow strings.
    const char* folderAnsi;
    const char* playerUnixPath;
};

// The 64-bit view has to stay first: kViews[0] is used throughout as the folder with the
// uninstaller, the licences and the settings program.
const View kViews[] = {
    {"x64", KEY_WOW64_64KEY, L"C:\\Program Files\\Tralmo", "C:\\Program Files\\Tralmo",
     TRALMO_PLAYER_X64_UNIX_PATH},
    {"x86", KEY_WOW64_32KEY, L"C:\\Program Files (x86)\\Tralmo", "C:\\Program Files (x86)\\Tralmo",
     TRALMO_PLAYER_X86_UNIX_PATH},
};

// Turns a class-relative key into a path below HKEY_LOCAL_MACHINE. HandlerKey and
// PropertyHandlerKey are passed to the registry without it.
std::string Classes(const std::string& key)
{
    return "Software\\Classes\\" + key;
}

// Our class identifier in braces, as the extension entries hold it.
std::string ClassIdText()
{
    // Cuts the key from its opening brace on, so a key of the form CLSID\{...} gives {...}. A key
    // without a brace would make substr throw.
    return ComClassKey().substr(ComClassKey().find('{'));
}

// The Media Foundation handler's class key and its value under an extension's
// handler key.
std::string HandlerClassKey()
{
    // Relative to the classes root, so callers wrap it in Classes().
    return std::string("CLSID\\") + FormatGuid(CLSID_ModuleByteStreamHandler).data();
}

std::string HandlerKey(const char* extension)
{
    return std::string(kByteStreamHandlersKey) + "\\" + extension;
}

// The property handler's class key and its key for an extension.
std::string PropertyHandlerClassKey()
{
    return std::string("CLSID\\") + FormatGuid(CLSID_ModulePropertyHandler).data();
}

std::string PropertyHandlerKey(const char* extension)
{
    return std::string(property_handler_entries::kPropertyHandlersKey) + "\\" + extension;
}

bool FileExists(const std::wstring& path)
{
    // True for folders as well as files, which ExpectRemoved needs when it looks for the install
    // folders themselves.
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The whole file's bytes; empty when it cannot be read.
std::string FileBytes(const std::wstring& path)
{
    // Binary mode keeps carriage returns, without which the line ends of the installed licences
    // could not be compared.
    std::ifstream file(path.c_str(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// `text` with each line feed made a carriage return and line feed.
std::string WithCrlf(const std::string& text)
{
    // "a\nb" becomes "a\r\nb". Text that already has CRLF would get a second carriage return, so
    // the input must have plain line feeds.
    std::string converted;
    for (const char c : text) {
        if (c == '\n') {
            converted += '\r';
        }
        converted += c;
    }
    return converted;
}

// The names in a folder, "." and ".." left out.
std::vector<std::wstring> FolderEntries(const std::wstring& folder)
{
    // A missing folder gives the same empty list as an empty one. RunUninstallerAndWait accepts
    // both, since either means that nothing was left behind.
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") {
            names.push_back(name);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

// The settings program's entry in every user's Start menu.
std::wstring SettingsShortcut()
{
    wchar_t folder[MAX_PATH] = {};
    // EXPECT rather than ASSERT, because the fatal macros can be used only in functions that
    // return void.
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_COMMON_PROGRAMS, nullptr, SHGFP_TYPE_CURRENT, folder), S_OK);
    return std::wstring(folder) + L"\\Tralmo Settings.lnk";
}

// The program a shortcut starts; empty when it cannot be read.
std::wstring ShortcutTarget(const std::wstring& shortcut)
{
    // The shell link object needs COM on this thread. The result is kept because it decides
    // whether CoUninitialize is owed at the end.
    const HRESULT initialised = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::wstring target;
    {
        // The inner block lets both interface pointers go before CoUninitialize, after which using
        // them would no longer be valid.
        ComPtr<IShellLinkW> link;
        ComPtr<IPersistFile> file;
        wchar_t path[MAX_PATH] = {};
        // Each step runs only if the one before it succeeded, and `target` is set only after the
        // last, so a missing or unreadable shortcut gives an empty string that no expected path
        // equals.
        if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                       link.ReceiveVoid())) &&
            SUCCEEDED(link.As(&file)) && SUCCEEDED(file->Load(shortcut.c_str(), STGM_READ)) &&
            SUCCEEDED(link->GetPath(path, MAX_PATH, nullptr, 0))) {
            target = path;
        }
    }
    // S_FALSE, for a thread already initialised, also counts as success and needs its own
    // CoUninitialize. A failure such as a different apartment model must not be balanced.
    if (SUCCEEDED(initialised)) {
        CoUninitialize();
    }
    return target;
}

DWORD RunSetup(const char* setupUnixPath)
{
    // /S makes an NSIS installer run without its pages, so the exit code is the result the tests
    // have to go by: 0 for success, 2 when a DLL could not be registered.
    return RunProgram(Quoted(WindowsPathOfBuildFile(setupUnixPath)) + L" /S", kInstallerTimeoutMilliseconds)
        .exitCode;
}

// NSIS's uninstaller copies itself away and returns at once unless told the
// folder it runs for (_?=, unquoted, last); so told, it stays behind with its
// folder, and that goes afterwards.
DWORD RunUninstallerAndWait()
{
    const std::wstring folder = kViews[0].folder;
    const DWORD exitCode =
        RunProgram(Quoted(folder + L"\\" + kUninstaller) + L" /S _?=" + folder, kInstallerTimeoutMilliseconds)
            .exitCode;
    const std::vector<std::wstring> left = FolderEntries(folder);
    // The uninstaller cannot remove itself when run this way, so it alone may remain; any other
    // name is a file that the uninstall forgot.
    EXPECT_TRUE(left.empty() || (left.size() == 1 && left[0] == kUninstaller)) << "files left in the folder";
    DeleteFileW((folder + L"\\" + kUninstaller).c_str());
    // RemoveDirectoryW removes only an empty folder. Forgotten files therefore keep the folder
    // alive, and ExpectRemoved reports it too. The 32-bit folder gets no such help and must be
    // removed by the uninstaller.
    RemoveDirectoryW(folder.c_str());
    return exitCode;
}

bool Installed()
{
    // The uninstaller stands for the whole install. RunUninstallerAndWait deletes it last among
    // the files, so afterwards this is false and a second clean-up does nothing.
    return FileExists(std::wstring(kViews[0].folder) + L"\\" + kUninstaller);
}

// The tests share one real machine state, so the fixture brings it back to "not installed" on both
// sides of each test instead of relying on the order in which they run.
class Installer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Removes what an interrupted earlier run left. A fatal failure here keeps the test body
        // from running on top of an old install.
        if (Installed()) {
            ASSERT_EQ(RunUninstallerAndWait(), 0u);
        }
    }
    // The same step serves as clean-up: a test that ended with an install in place gets it
    // removed, and one that uninstalled already passes straight through.
    void TearDown() override { SetUp(); }

    // Everything an install leaves, in both views.
    static void ExpectInstalled()
    {
        for (const View& view : kViews) {
            SCOPED_TRACE(view.name);
            // The DLLs, and in the 64-bit folder the uninstaller, our licence,
            // the folder of the others and the settings program of the
            // system's own architecture.
            const std::size_t dlls = std::size(kInstalledDlls);
            const bool main = view.registryView == KEY_WOW64_64KEY;
            // An exact count finds stray files that the checks by name below would not notice. A
            // new file in the installer needs this number changed.
            EXPECT_EQ(FolderEntries(view.folder).size(), main ? dlls + 4 : dlls);
            EXPECT_EQ(FileExists(std::wstring(view.folder) + L"\\" + kSettingsProgram), main);
            for (const char* dll : kInstalledDlls) {
                EXPECT_TRUE(FileExists(std::wstring(view.folder) + L"\\" + WideFromAnsi(dll))) << dll;
            }
            // The null name reads the key's default value, which is where COM looks for the DLL.
            // Each view must name the copy in its own folder, since a process cannot load an
            // in-process server of the other architecture.
            EXPECT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE, Classes(ComClassKey() + "\\InprocServer32"),
                                        nullptr, view.registryView),
                      StringData(std::string(view.folderAnsi) + "\\tralmo.dll"));
            EXPECT_TRUE(
                RegistryKeyExists(HKEY_LOCAL_MACHINE, Classes(FilterMapperInstanceKey()), view.registryView));
            for (const char* extension : kModuleExtensions) {
                // Checked for each extension in both views, because a 32-bit player sees only the
                // entries of the 32-bit view.
                EXPECT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE, Classes(MediaTypeExtensionKey(extension)),
                                            registry_entries::kSourceFilterValue, view.registryView),
                          StringData(ClassIdText()))
                    << extension;
            }
            // Stream subtypes get the same value as extensions, so the filter can also be found by
            // the type of the stream.
            for (const GUID* subtype : kModuleStreamSubtypes) {
                EXPECT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE, Classes(StreamSubtypeKey(*subtype)),
                                            registry_entries::kSourceFilterValue, view.registryView),
                          StringData(ClassIdText()))
                    << StreamSubtypeKey(*subtype);
            }
            EXPECT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE, Classes(HandlerClassKey() + "\\InprocServer32"),
                                        nullptr, view.registryView),
                      StringData(std::string(view.folderAnsi) + "\\tralmo_mf.dll"));
            for (const char* extension : kModuleExtensions) {
                // Here the class identifier is the value's name and the description its data; the
                // property handler's keys below hold the identifier as their default value
                // instead.
                EXPECT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE, HandlerKey(extension),
                                            FormatGuid(CLSID_ModuleByteStreamHandler).data(),
                                            view.registryView),
                          StringData(kByteStreamHandlerDescription))
                    << extension;
            }
            EXPECT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE,
                                        Classes(PropertyHandlerClassKey() + "\\InprocServer32"), nullptr,
                                        view.registryView),
                      StringData(std::string(view.folderAnsi) + "\\tralmo_props.dll"));
            for (const char* extension : kModuleExtensions) {
                EXPECT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE, PropertyHandlerKey(extension), nullptr,
                                            view.registryView),
                          StringData(FormatGuid(CLSID_ModulePropertyHandler).data()))
                    << extension;
            }
            // The preview handler, in the preview host of its own architecture.
            const std::string previewClassKey =
                std::string("CLSID\\") + FormatGuid(CLSID_ModulePreviewHandler).data();
            EXPECT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE, Classes(previewClassKey + "\\InprocServer32"), nullptr,
                                        view.registryView),
                      StringData(std::string(view.folderAnsi) + "\\tralmo_preview.dll"));
            // The AppID chooses the surrogate process that hosts the handler. The 32-bit class
            // needs the WOW64 host, because the native one could not load its DLL.
            EXPECT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE, Classes(previewClassKey),
                                        preview_handler_entries::kAppIdValue, view.registryView),
                      StringData(main ? preview_handler_entries::kNativePreviewHostAppId
                                      : preview_handler_entries::kWow64PreviewHostAppId));
            // The list of preview handlers names its values by class identifier, with the display
            // name as data.
            EXPECT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE, preview_handler_entries::kPreviewHandlersKey,
                                        FormatGuid(CLSID_ModulePreviewHandler).data(), view.registryView),
                      StringData(preview_handler_entries::kHandlerName));
            // An extension's key is one for both architectures on Windows:
            // Explorer reads it in its own view, which names the class.
            for (const char* extension : kModuleExtensions) {
                // Leaves the loop at once for the 32-bit view, so these keys are checked in the
                // 64-bit view alone.
                if (!main) {
                    break;
                }
                EXPECT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE,
                                            Classes(std::string(extension) + "\\" +
                                                    preview_handler_entries::kPreviewHandlerShellExKey),
                                            nullptr, view.registryView),
                          StringData(FormatGuid(CLSID_ModulePreviewHandler).data()))
                    << extension;
            }
        }
        const std::wstring mainFolder = kViews[0].folder;
        // One less than the table, because LICENSE.txt lies outside this folder: four entries mean
        // three files here.
        EXPECT_EQ(FolderEntries(mainFolder + L"\\" + kLicenseFolder).size(), std::size(kLicenses) - 1);
        for (const InstalledLicense& license : kLicenses) {
            const std::string installed = FileBytes(mainFolder + L"\\" + license.installedPath);
            const std::string source = FileBytes(WindowsPathOfBuildFile(
                (std::string(TRALMO_SOURCE_UNIX_PATH) + "/" + license.sourcePath).c_str()));
            // FileBytes gives an empty string for a file it cannot read, so without this check two
            // unreadable files would compare as equal.
            ASSERT_FALSE(source.empty()) << license.sourcePath;
            EXPECT_EQ(installed, WithCrlf(source)) << license.sourcePath;
        }

        // Reading the link's target also proves that the shortcut exists, since a missing one
        // gives an empty string.
        EXPECT_EQ(ShortcutTarget(SettingsShortcut()),
                  std::wstring(kViews[0].folder) + L"\\" + kSettingsProgram);
        const std::string folder = kViews[0].folderAnsi;
        const struct {
            const char* name;
            RegistryData data;
        } values[] = {
            {"DisplayName", StringData("Tralmo Source Filter")},
            {"DisplayVersion", StringData(TRALMO_VERSION)},
            {"Publisher", StringData("Corvane")},
            {"InstallLocation", StringData(folder)},
            {"UninstallString", StringData("\"" + folder + "\\uninstall.exe\"")},
            {"QuietUninstallString", StringData("\"" + folder + "\\uninstall.exe\" /S")},
        };
        for (const auto& value : values) {
            EXPECT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE, kUninstallKey, value.name, KEY_WOW64_64KEY),
                      value.data)
                << value.name;
        }
        // The amount depends on the build, so only the presence and the type of this value are
        // checked.
        const auto size =
            ReadRegistryValue(HKEY_LOCAL_MACHINE, kUninstallKey, "EstimatedSize", KEY_WOW64_64KEY);
        ASSERT_TRUE(size.has_value());
        EXPECT_EQ(size->type, static_cast<DWORD>(REG_DWORD));
        // One install covers both architectures, so a second entry in the 32-bit view would list
        // the program twice.
        EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kUninstallKey, KEY_WOW64_32KEY));
    }

    // Nothing of an install is left, in either view.
    static void ExpectRemoved()
    {
        // Also used after a failed setup, where no uninstaller has run. The checks therefore
        // assume nothing about how the install went away.
        for (const View& view : kViews) {
            SCOPED_TRACE(view.name);
            EXPECT_FALSE(FileExists(view.folder));
            EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, Classes(ComClassKey()), view.registryView));
            EXPECT_FALSE(
                RegistryKeyExists(HKEY_LOCAL_MACHINE, Classes(FilterMapperInstanceKey()), view.registryView));
            EXPECT_FALSE(
                RegistryKeyExists(HKEY_LOCAL_MACHINE, Classes(HandlerClassKey()), view.registryView));
            for (const char* extension : kModuleExtensions) {
                EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, Classes(MediaTypeExtensionKey(extension)),
                                               view.registryView))
                    << extension;
                EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, HandlerKey(extension), view.registryView))
                    << extension;
                EXPECT_FALSE(
                    RegistryKeyExists(HKEY_LOCAL_MACHINE, PropertyHandlerKey(extension), view.registryView))
                    << extension;
                // Looks at the value and not the key, so an extension key that remains for another
                // reason does not fail the test.
                EXPECT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE, Classes(extension),
                                            property_handler_entries::kPerceivedTypeValue, view.registryView),
                          std::nullopt)
                    << extension;
            }
            EXPECT_FALSE(
                RegistryKeyExists(HKEY_LOCAL_MACHINE, Classes(PropertyHandlerClassKey()), view.registryView));
            for (const GUID* subtype : kModuleStreamSubtypes) {
                EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, Classes(StreamSubtypeKey(*subtype)),
                                               view.registryView))
                    << StreamSubtypeKey(*subtype);
            }
            // The record that registration keeps of its own must go as well, in both views.
            EXPECT_FALSE(RegistryKeyExists(
                HKEY_LOCAL_MACHINE, property_handler_entries::kRegistrationRecordKey, view.registryView));
            // Unlike ExpectInstalled, this expects the key to be absent from the 64-bit view too.
            EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kUninstallKey, view.registryView));
        }
        EXPECT_FALSE(FileExists(SettingsShortcut()));
    }

    // Holds the modules and WAV files that tests make, apart from the install folders, whose
    // entries are counted exactly.
    fixtures::TempFolder folder_;
};

TEST_F(Installer, SilentInstallPutsEachDllInItsOwnFolderAndRegistryView)
{
    // Fatal on failure: without a finished install, the checks that follow would only add a long
    // list of consequent errors.
    ASSERT_EQ(RunSetup(TRALMO_SETUP_UNIX_PATH), 0u);
    ExpectInstalled();
}

// Each player finds the source filter through the extension entry of its
// own view; the title it prints comes from our filter's IAMMediaContent, and
// --wav returns only after EC_COMPLETE.
TEST_F(Installer, PlayersOfBothArchitecturesPlayAModuleThroughTheirOwnView)
{
    ASSERT_EQ(RunSetup(TRALMO_SETUP_UNIX_PATH), 0u);
    module_writer::ModuleDescription description =
        module_writer::SimpleModule(module_writer::ModuleFormat::It, 8);
    // A title of its own makes the search in the player's output meaningful; it is looked for
    // below.
    description.title = "Installed";
    const std::string module = module_writer::WriteModuleFile(description, folder_.Path(), "tune.it");
    for (const View& view : kViews) {
        SCOPED_TRACE(view.name);
        // One output file for each view, x64.wav and x86.wav, so the second player cannot pass on
        // what the first one wrote.
        const std::string wav = folder_.File(std::string(view.name) + ".wav");
        const ProgramResult result =
            RunProgram(Quoted(WindowsPathOfBuildFile(view.playerUnixPath)) + L" " +
                       Quoted(WideFromAnsi(module)) + L" --no-progress --wav " + Quoted(WideFromAnsi(wav)));
        EXPECT_EQ(result.exitCode, 0u) << result.standardError;
        EXPECT_NE(result.standardOutput.find("Installed"), std::string::npos) << result.standardOutput;
        std::ifstream file(wav, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                      std::istreambuf_iterator<char>());
        // 44 bytes are the WAV header. At 44100 frames a second and 4 bytes a frame, a second
        // takes 176400 bytes, so 44100 bytes are a quarter of one.
        EXPECT_GT(bytes.size(), 44u + 44100u) << "a WAV file of more than a quarter second";
    }
}

TEST_F(Installer, SilentUninstallRemovesEverythingButTheUsersSettings)
{
    ASSERT_EQ(RunSetup(TRALMO_SETUP_UNIX_PATH), 0u);
    // Written under the current user, while the install is checked under the local machine. The
    // value is made up, so finding it again shows that the key was left alone and not rebuilt.
    WriteRegistryString(HKEY_CURRENT_USER, kSettingsKeyPath, "Kept", "by the uninstaller");

    // EXPECT from here on, so that a failure still reaches the deletion of the settings key at the
    // end.
    EXPECT_EQ(RunUninstallerAndWait(), 0u);

    ExpectRemoved();
    EXPECT_EQ(ReadRegistryValue(HKEY_CURRENT_USER, kSettingsKeyPath, "Kept"),
              StringData("by the uninstaller"));
    // The fixture cleans up installs but not user settings, so the test removes the key itself.
    DeleteRegistryTree(HKEY_CURRENT_USER, kSettingsKeyPath);
}

TEST_F(Installer, InstallsAgainAfterAnUninstall)
{
    ASSERT_EQ(RunSetup(TRALMO_SETUP_UNIX_PATH), 0u);
    ASSERT_EQ(RunUninstallerAndWait(), 0u);

    // The first round is only preparation and stops the test if it fails; this second setup is
    // what is being tested.
    EXPECT_EQ(RunSetup(TRALMO_SETUP_UNIX_PATH), 0u);

    ExpectInstalled();
}

struct EarlierInstall {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    const char* setupUnixPath;
    // What the earlier setup is expected to register as DisplayVersion.
    const char* version;
};

// Takes the clean-up and the checks from Installer, so each case also begins and ends without an
// install.
class InstallOver : public Installer, public ::testing::WithParamInterface<EarlierInstall> {};

TEST_P(InstallOver, LeavesOneOfEachOfTheNewInstall)
{
    ASSERT_EQ(RunSetup(GetParam().setupUnixPath), 0u);
    // Proves that the earlier version is really in place. Otherwise the case could pass as a plain
    // first install.
    ASSERT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayVersion", KEY_WOW64_64KEY),
              StringData(GetParam().version));

    // Run straight over the earlier install, with no uninstall between, so replacing the old files
    // and entries is left to the setup.
    EXPECT_EQ(RunSetup(TRALMO_SETUP_UNIX_PATH), 0u);

    ExpectInstalled();
    // One uninstall entry of ours, whatever its key.
    int entries = 0;
    const std::string uninstallRoot = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
    for (const auto& [name, data] : SnapshotRegistryTree(HKEY_LOCAL_MACHINE, uninstallRoot)) {
        // "\DisplayName" has 12 characters. A name such as Tralmo\DisplayName has 18, so the
        // comparison starts at 6; a name must be longer than 12 to leave room for a key before the
        // backslash.
        if (name.size() > 12 && name.compare(name.size() - 12, 12, "\\DisplayName") == 0 &&
            data == StringData("Tralmo Source Filter")) {
            ++entries;
        }
    }
    // Two would mean that the earlier install's entry survived under another key, which a look at
    // kUninstallKey alone would miss.
    EXPECT_EQ(entries, 1);
    // The new uninstaller must also take away whatever the earlier install left, since
    // ExpectRemoved does not care which setup put it there.
    EXPECT_EQ(RunUninstallerAndWait(), 0u);
    ExpectRemoved();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InstallOver,
    ::testing::Values(EarlierInstall{"SameVersion", TRALMO_SETUP_UNIX_PATH, TRALMO_VERSION},
                      EarlierInstall{"OlderVersion", TRALMO_SETUP_OLDER_UNIX_PATH,
                                     TRALMO_SETUP_OLDER_VERSION}),
    [](const ::testing::TestParamInfo<EarlierInstall>& info) { return std::string(info.param.name); });

// The x86 DLL in this installer is not a DLL: its regsvr32 cannot load it.
TEST_F(Installer, FailsWhenADllCannotBeRegisteredAndLeavesNothing)
{
    // No uninstaller runs between this and ExpectRemoved, so the setup itself has to take back its
    // files, folders and registry entries in both views, including those of DLLs that did
    // register.
    EXPECT_EQ(RunSetup(TRALMO_SETUP_UNLOADABLE_UNIX_PATH), 2u) << "2: a DLL could not be registered";

    ExpectRemoved();
}

// The setup program's own version resource is the reference: each installed program and DLL must
// carry the same strings and the same numeric version.
TEST_F(Installer, CarriesTheVersionResourceDataOfEveryFileItInstalls)
{
    // Returns the raw resource in a string used as a byte buffer. The size is 0 for a file without
    // a version resource, which fails the first check and leaves an empty block for the other two
    // lambdas to test for.
    const auto versionBlock = [](const std::wstring& path) {
        DWORD ignored = 0;
        std::string block(GetFileVersionInfoSizeW(path.c_str(), &ignored), '\0');
        EXPECT_FALSE(block.empty()) << testing::PrintToString(path);
        EXPECT_TRUE(GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(block.size()), &block[0]));
        return block;
    };
    const auto text = [](const std::string& block, const char* name) {
        wchar_t* value = nullptr;
        UINT length = 0;
        // String tables are addressed by language and code page, so strings stored under another
        // pair count as missing.
        const std::wstring query = L"\\StringFileInfo\\040904B0\\" + WideFromAnsi(name);
        if (block.empty() ||
            !VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length)) {
            return std::wstring(L"(missing)");
        }
        // VerQueryValueW gives a pointer into the block, so the text is copied before the block
        // can go away.
        return std::wstring(value);
    };
    const auto fixed = [](const std::string& block) {
        VS_FIXEDFILEINFO* info = nullptr;
        UINT bytes = 0;
        if (block.empty() || !VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &bytes)) {
            return 0ull;
        }
        return static_cast<unsigned long long>(info->dwFileVersionMS) << 32 | info->dwFileVersionLS;
    };
    const std::string setup = versionBlock(WindowsPathOfBuildFile(TRALMO_SETUP_UNIX_PATH));
    ASSERT_FALSE(setup.empty());
    // rfind with position 0 can match only at the start, so this asks whether the text begins with
    // the prefix without fixing the year or the holder.
    EXPECT_EQ(text(setup, "LegalCopyright").rfind(L"Copyright (C) ", 0), 0u)
        << testing::PrintToString(text(setup, "LegalCopyright"));

    ASSERT_EQ(RunSetup(TRALMO_SETUP_UNIX_PATH), 0u);
    // The settings program is listed once because only the 64-bit folder has it; the DLLs are
    // added for both folders.
    std::vector<std::wstring> installed = {std::wstring(kViews[0].folder) + L"\\" + kSettingsProgram};
    for (const View& view : kViews) {
        for (const char* dll : kInstalledDlls) {
            installed.push_back(std::wstring(view.folder) + L"\\" + WideFromAnsi(dll));
        }
    }
    for (const std::wstring& path : installed) {
        SCOPED_TRACE(testing::PrintToString(path));
        const std::string block = versionBlock(path);
        for (const char* name : {"CompanyName", "ProductName", "ProductVersion", "FileVersion", "LegalCopyright"}) {
            // Compared with the setup's strings and not with constants, so a new version needs no
            // change here.
            EXPECT_EQ(text(block, name), text(setup, name)) << name;
        }
        // The numeric version is stored apart from the strings and could differ from them, so it
        // is compared on its own.
        EXPECT_EQ(fixed(block), fixed(setup));
    }
}

} // namespace
