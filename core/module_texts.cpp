/*
 * Looks up texts inside a loaded DUH; the pointers returned lead into the module's own data and
 * must not outlive it.
 */
#include "module_texts.h"

#include <dumb.h>

const char* ModuleTag(DUH* duh, const char* key)
{
    return duh != nullptr ? duh_get_tag(duh, key) : nullptr;
}

const char* ModuleSongMessage(DUH* duh)
{
    DUMB_IT_SIGDATA* itData = duh != nullptr ? duh_get_it_sigdata(duh) : nullptr;
    const unsigned char* message = itData != nullptr ? dumb_it_sd_get_song_message(itData) : nullptr;
    return reinterpret_cast<const char*>(message);
}
