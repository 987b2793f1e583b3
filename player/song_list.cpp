#include "song_list.h"

#include "file_names.h"
#include "module_readers.h"
#include "module_songs.h"
#include "time_base.h"
#include "wide_module_file.h"

std::vector<REFERENCE_TIME> SongLengthsOfFile(const std::wstring& path)
{
    std::vector<REFERENCE_TIME> lengths;
    // Other files go to the system's own decoders, which know no songs.
    if (!IsModuleExtension(FileExtensionOf(path))) {
        return lengths;
    }
    WideModuleFile file;
    if (FAILED(file.Open(path.c_str()))) {
        return lengths;
    }
    // The quick readers: the search measures every song itself.
    const DuhHandle duh = ReadWithFirstAccepting(false, &WideModuleFile::OpenDumbFile, &file);
    for (const ModuleSong& song : FindSongs(duh.get())) {
        lengths.push_back(time_base::ModuleToPlayReference(song.lengthModule));
    }
    return lengths;
}

std::size_t SongAt(const SongsShown& songs, REFERENCE_TIME positionReference)
{
    if (songs.playing != SongsShown::kAll) {
        return static_cast<std::size_t>(songs.playing);
    }
    std::size_t index = 0;
    REFERENCE_TIME startReference = 0;
    while (index + 1 < songs.lengthsReference.size() &&
           positionReference >= startReference + songs.lengthsReference[index]) {
        startReference += songs.lengthsReference[index];
        ++index;
    }
    return index;
}
