// The registry entries that make Windows' shell, its search indexer and the
// media player's library show a module's title, length and message. ANSI, as
// the registration writes them.
#pragma once

namespace property_handler_entries {

// Under HKEY_LOCAL_MACHINE: the shell's property handler for each extension,
// its class identifier as the key's default value.
constexpr char kPropertyHandlersKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\PropertySystem\\PropertyHandlers";

// Under HKEY_CLASSES_ROOT: on each extension's key, the kind of file it is,
// which puts it among the shell's and the media player's music.
constexpr char kPerceivedTypeValue[] = "PerceivedType";
constexpr char kPerceivedType[] = "audio";

// Under HKEY_LOCAL_MACHINE: the media player's library kind for each
// extension, one value named by the extension without its dot.
constexpr char kPlayerLibraryExtensionsKey[] = "SOFTWARE\\Microsoft\\MediaPlayer\\MLS\\Extensions";

// On the file type the filter's registration gives the extensions: which
// properties the shell shows in its Details view, its details pane and its
// info tip.
struct PropertyList {
    const char* value;
    const char* properties;
};
constexpr PropertyList kPropertyLists[] = {
    {"FullDetails", "prop:System.PropGroup.Description;System.Title;System.Comment;System.PropGroup.Media;"
                    "System.Media.Duration;System.PropGroup.FileSystem;System.ItemNameDisplay;"
                    "System.ItemTypeText;System.ItemFolderPathDisplay;System.Size;System.DateCreated;"
                    "System.DateModified"},
    {"PreviewDetails",
     "prop:System.Title;System.Media.Duration;System.Comment;System.Size;System.DateModified"},
    {"InfoTip", "prop:System.ItemTypeText;System.Title;System.Media.Duration;System.Size"},
};

// Under HKEY_LOCAL_MACHINE, in each registry view: what registration wrote
// where something else was (or nothing), so that unregistration removes only
// what is ours and puts back what it replaced. One REG_SZ a written entry,
// named "<root>\<key>\<value>" ("@" for a default value), holding the data
// it replaced, empty when there was none; and an empty one named
// "<root>\<key>\" for each key it created, which goes again once empty.
constexpr char kRegistrationRecordKey[] = "SOFTWARE\\Corvane\\Tralmo\\Registration\\tralmo_props";

} // namespace property_handler_entries
