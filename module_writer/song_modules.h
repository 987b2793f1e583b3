// Modules that hold several songs, each reached from an order that no song
// before it plays, with what each song is: where it starts and how long it
// plays. Shared by the tests that find, measure and play the songs and by the
// native comparison with libopenmpt's song search.
#pragma once

#include "module_description.h"

#include <string>
#include <vector>

namespace module_writer {

struct SongModule {
    std::string name; // names the case in failure messages
    ModuleDescription description;
    // Each song's first order and its seconds up to its first loop: one song
    // after another begins at the first order holding a pattern (markers
    // aside) that no song before it began or looped back to, and plays from
    // the module's initial speed and tempo until its flow jumps back, reaches
    // the end of the orders or an end marker.
    std::vector<int> startOrders;
    std::vector<double> songSeconds;
    // libopenmpt's seconds for each song where its song search, which ends a
    // song at the first row any song played before, sees other songs; empty
    // when it agrees.
    std::vector<double> libopenmptSongSeconds;
    std::string libopenmptDifference; // why, when it differs
};

// The cases for one format: two, three and four songs reached by jumps and
// breaks, a song that jumps into an earlier one's orders, a song of a single
// order, a break into the middle of an order, a loop back to an order not yet
// played, and (IT and S3M) skip and end markers between songs.
std::vector<SongModule> SongModules(ModuleFormat format);

} // namespace module_writer
