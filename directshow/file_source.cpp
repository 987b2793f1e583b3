// IFileSourceFilter of the source filter: the module file to play, and what
// was loaded last.
#include "ansi_path.h"
#include "module_source_filter.h"
#include "task_memory.h"

#include <uuids.h>

#include <cwchar>
#include <new>

HRESULT STDMETHODCALLTYPE ModuleSourceFilter::Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE* pmt)
{
    if (pszFileName == nullptr) {
        return E_POINTER;
    }
    if (!pin_) {
        return E_UNEXPECTED;
    }
    std::unique_ptr<char[]> ansiPath;
    const HRESULT converted = ToExactAnsiPath(pszFileName, ansiPath);
    if (FAILED(converted)) {
        return converted;
    }
    if (converted == S_OK) {
        if (!pin_->LoadModule(ansiPath.get())) {
            return E_FAIL;
        }
    } else {
        // The ANSI code page cannot hold the name: the file is opened by the
        // name as given, never by a look-alike that may be another file.
        const HRESULT loaded = pin_->LoadModuleByWideName(pszFileName);
        if (FAILED(loaded)) {
            return loaded;
        }
    }

    // The module is loaded now: the name recorded before no longer tells what
    // plays, whether or not the new one can be kept. Copied before the record
    // lock is taken, and swapped in under it.
    const size_t lengthChars = std::wcslen(pszFileName);
    std::unique_ptr<WCHAR[]> fileName(new (std::nothrow) WCHAR[lengthChars + 1]);
    if (fileName) {
        std::wmemcpy(fileName.get(), pszFileName, lengthChars + 1);
    }
    ScopedLock record(recordLock_);
    fileName_ = std::move(fileName);
    if (!fileName_) {
        return E_OUTOFMEMORY;
    }
    if (pmt != nullptr) {
        // A format block that cannot be copied leaves the type without one;
        // the load stands.
        mediaType_ = *pmt;
    } else {
        mediaType_.SetType(&MEDIATYPE_Stream);
        mediaType_.SetSubtype(&GUID_NULL);
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ModuleSourceFilter::GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt)
{
    if (ppszFileName == nullptr) {
        return E_POINTER;
    }
    ScopedLock record(recordLock_);
    if (!fileName_) {
        return E_FAIL;
    }
    const size_t lengthChars = std::wcslen(fileName_.get());
    TaskMemory<WCHAR> fileName(lengthChars + 1);
    *ppszFileName = nullptr;
    if (fileName.Get() == nullptr) {
        return E_OUTOFMEMORY;
    }
    std::wmemcpy(fileName.Get(), fileName_.get(), lengthChars + 1);
    if (pmt == nullptr) {
        *ppszFileName = fileName.Detach();
        return S_OK;
    }
    // Copied aside first: a copy without its format block is not the type
    // recorded, so nothing is handed out, and the pUnk reference it took is
    // given back rather than left to a caller who sees a failure.
    AM_MEDIA_TYPE copy;
    if (FAILED(CopyMediaType(&copy, &mediaType_))) {
        FreeMediaType(copy);
        return E_OUTOFMEMORY;
    }
    *ppszFileName = fileName.Detach();
    *pmt = copy;
    return S_OK;
}
