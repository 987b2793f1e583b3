/*
 * Makes chosen CoTaskMemAlloc requests fail by registering a process-wide malloc spy whose
 * PreAlloc answers 0 for them. FailingTaskAllocation keeps no state itself: its constructor,
 * Refuse and its destructor set the fields of one global spy, and PreAlloc reads them on whichever
 * thread is allocating. A request is refused when its size and its thread both match; the
 * remaining hooks pass their values through.
 */
#include "failing_task_allocation.h"

#include <gtest/gtest.h>

#include <objidl.h>

namespace {

// COM may keep the spy past its revocation while blocks it saw are still
// out, so it lives as long as the process and only its settings change.
class RefusingSpy : public IMallocSpy {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr) {
            return E_POINTER;
        }
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IMallocSpy)) {
            *ppv = static_cast<IMallocSpy*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // Fixed counts: the spy is a static object, so no Release may destroy it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    SIZE_T STDMETHODCALLTYPE PreAlloc(SIZE_T cbRequest) override
    {
        // With 37 bytes refused, a request for 37 on the chosen thread fails; one for 38, or for
        // 37 from another thread, goes through.
        if (cbRequest == refusedBytes && GetCurrentThreadId() == thread) {
            InterlockedIncrement(&refusals);
            return 0; // the allocation fails
        }
        return cbRequest;
    }
    void* STDMETHODCALLTYPE PostAlloc(void* pActual) override { return pActual; }
    void* STDMETHODCALLTYPE PreFree(void* pRequest, BOOL) override { return pRequest; }
    void STDMETHODCALLTYPE PostFree(BOOL) override {}
    // Reallocations pass even when their size is the refused one.
    SIZE_T STDMETHODCALLTYPE PreRealloc(void* pRequest, SIZE_T cbRequest, void** ppNewRequest, BOOL) override
    {
        *ppNewRequest = pRequest;
        return cbRequest;
    }
    void* STDMETHODCALLTYPE PostRealloc(void* pActual, BOOL) override { return pActual; }
    void* STDMETHODCALLTYPE PreGetSize(void* pRequest, BOOL) override { return pRequest; }
    SIZE_T STDMETHODCALLTYPE PostGetSize(SIZE_T cbActual, BOOL) override { return cbActual; }
    void* STDMETHODCALLTYPE PreDidAlloc(void* pRequest, BOOL) override { return pRequest; }
    int STDMETHODCALLTYPE PostDidAlloc(void*, BOOL, int fActual) override { return fActual; }
    void STDMETHODCALLTYPE PreHeapMinimize() override {}
    void STDMETHODCALLTYPE PostHeapMinimize() override {}

    volatile SIZE_T refusedBytes = 0;
    volatile DWORD thread = 0;
    volatile LONG refusals = 0;
};

RefusingSpy g_spy;

} // namespace

FailingTaskAllocation::FailingTaskAllocation()
{
    g_spy.refusedBytes = 0;
    g_spy.thread = GetCurrentThreadId();
    EXPECT_EQ(CoRegisterMallocSpy(&g_spy), S_OK);
}

void FailingTaskAllocation::Refuse(SIZE_T sizeBytes)
{
    // Counting restarts before the new size takes effect, so no refusal of the new size is lost.
    g_spy.refusals = 0;
    g_spy.refusedBytes = sizeBytes;
}

FailingTaskAllocation::~FailingTaskAllocation()
{
    // Cleared before the revocation, because a spy that COM still keeps must not refuse anything.
    g_spy.refusedBytes = 0;
    g_spy.thread = 0;
    // E_ACCESSDENIED is fine: COM lets the spy go once the blocks it saw are freed.
    const HRESULT revoked = CoRevokeMallocSpy();
    EXPECT_TRUE(revoked == S_OK || revoked == E_ACCESSDENIED) << std::hex << revoked;
}

int FailingTaskAllocation::Refusals() const
{
    return static_cast<int>(g_spy.refusals);
}
