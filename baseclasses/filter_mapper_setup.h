// A filter's entry in DirectShow's filter mapper, written from its setup
// data. Either mapper interface will do: IFilterMapper2 enters the filter in
// the default (legacy DirectShow) filter category, IFilterMapper in its own
// older layout. An entry that is already absent counts as removed.
#pragma once

#include "filter_setup.h"

#include <windows.h>
#include <strmif.h>

// Registering: removes any earlier entry of the filter, then enters it with
// its name, merit, pins and media types. Unregistering: removes the entry.
HRESULT SetUpFilter(IFilterMapper2& mapper, const AMOVIESETUP_FILTER& filter, BOOL registering);
HRESULT SetUpFilter(IFilterMapper& mapper, const AMOVIESETUP_FILTER& filter, BOOL registering);
