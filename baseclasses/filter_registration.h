// The filter mapper entries of the factory table's filters, as a DirectShow
// server's registration adds them to its COM classes.
#pragma once

#include <windows.h>

// Registering: enters each class with setup data in the filter mapper
// (replacing an earlier entry), through IFilterMapper2 where there is one,
// else the older IFilterMapper. Unregistering: removes those entries; entries
// already absent count as removed. A table without setup data asks no mapper.
// Returns the first failure. Works in any apartment of the calling thread,
// and leaves it as it was.
HRESULT RegisterFilters(BOOL registering);
