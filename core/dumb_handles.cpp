/*
 * Frees DUMB's handles; unique_ptr calls these deleters only for non-null pointers.
 */
#include "dumb_handles.h"

#include <dumb.h>

void DuhUnloader::operator()(DUH* duh) const
{
    unload_duh(duh);
}

void SigrendererEnder::operator()(DUH_SIGRENDERER* renderer) const
{
    duh_end_sigrenderer(renderer);
}
