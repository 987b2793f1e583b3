// A front end's playback state over the user's stored settings, kept in the
// one order both front ends follow: when it is made, the settings are read
// from the key (LoadSettings over the defaults), then the state is made with
// them, which sets DUMB's two process-wide options; when it goes, the state
// is shut down (renderer, module, dumb_exit), then its settings, as bounded,
// are written back (SaveSettings, its result ignored: there is nobody to
// tell). The pin and the media source each own one.
#pragma once

#include "playback_state.h"

class StoredSettingsPlayback final : public PlaybackState {
public:
    StoredSettingsPlayback();
    ~StoredSettingsPlayback();
};
