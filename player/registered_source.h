// Opens a file in a filter graph the way Windows' graph manager does when the
// file's extension names a source filter: the class under
// HKCR\Media Type\Extensions\<ext> "Source Filter" is created, handed the file
// through IFileSourceFilter::Load and added to the graph. Wine's graph manager
// skips that entry and always takes its own file reader, so our programs make
// the lookup themselves.
#pragma once

#include <windows.h>
#include <dshow.h>

#include <string>

// Reads the "Source Filter" value of the extension's entry.
// S_OK: *sourceClsid holds the class. S_FALSE: the extension has no entry (or
// the entry no "Source Filter"); *sourceClsid is CLSID_NULL. A value that is
// not a class identifier gives REGDB_E_INVALIDVALUE.
HRESULT FindRegisteredSourceFilter(const std::wstring& extension, CLSID* sourceClsid);

// Creates the registered source filter for `path`, loads the file into it
// (no media type, as Windows does) and adds it to `graph` under the file's
// name. S_OK: *source holds the filter, added to the graph. S_FALSE: the
// extension names no source filter; nothing was added. Failures: the
// CoCreateInstance result (REGDB_E_CLASSNOTREG when the class is missing), the
// Load result (E_FAIL when the filter does not accept the file), or AddFilter's.
HRESULT AddRegisteredSourceFilter(IGraphBuilder* graph, const std::wstring& path, IBaseFilter** source);

// AddRegisteredSourceFilter, then the graph renders the source's output pin
// (with whatever renderers the graph already holds, else the default ones).
// Returns as AddRegisteredSourceFilter does, or the failure of the render
// step, after which the source is removed from the graph again.
HRESULT RenderRegisteredSource(IGraphBuilder* graph, const std::wstring& path, IBaseFilter** source);
