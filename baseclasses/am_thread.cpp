#include "am_thread.h"

#include "com_initialization.h"
#include "last_error_result.h"

CAMThread::CAMThread(HRESULT* result)
{
    if (result != nullptr && (!requestSent_.IsValid() || !replyReady_.IsValid())) {
        // The second event's creation may have cleared the first one's error.
        *result = LastErrorResult();
    }
}

CAMThread::~CAMThread()
{
    Close();
}

BOOL CAMThread::Create()
{
    ScopedLock lock(m_AccessLock);
    if (ThreadExists() || !requestSent_.IsValid() || !replyReady_.IsValid()) {
        return FALSE;
    }
    DWORD threadId = 0;
    thread_.Reset(CreateThread(nullptr, 0, InitialThreadProc, this, 0, &threadId));
    return thread_.IsValid();
}

DWORD WINAPI CAMThread::InitialThreadProc(LPVOID parameter)
{
    auto* thread = static_cast<CAMThread*>(parameter);
    // The worker joins the multithreaded apartment; a failure leaves it
    // without COM, which only matters to a ThreadProc that uses COM.
    const ComInitialization apartment(COINIT_DISABLE_OLE1DDE);
    return thread->ThreadProc();
}

DWORD CAMThread::CallWorker(DWORD request)
{
    ScopedLock lock(m_AccessLock);
    if (!ThreadExists()) {
        return static_cast<DWORD>(E_FAIL);
    }
    request_ = request;
    requestPending_.store(true);
    requestSent_.Set();
    // The worker may end without replying (a ThreadProc that returns): then
    // the thread's end releases the caller.
    const HANDLE waits[] = {replyReady_.Handle(), thread_.Get()};
    const DWORD woken = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    if (woken != WAIT_OBJECT_0) {
        requestPending_.store(false);
        requestSent_.Clear();
        return static_cast<DWORD>(E_FAIL);
    }
    return reply_;
}

void CAMThread::Close()
{
    ScopedLock lock(m_AccessLock);
    if (!thread_.IsValid()) {
        return;
    }
    WaitForSingleObject(thread_.Get(), INFINITE);
    thread_.Close();
}

DWORD CAMThread::GetRequest()
{
    requestSent_.Wait();
    return request_;
}

BOOL CAMThread::CheckRequest(DWORD* request)
{
    if (!requestPending_.load()) {
        return FALSE;
    }
    if (request != nullptr) {
        *request = request_;
    }
    return TRUE;
}

void CAMThread::Reply(DWORD result)
{
    reply_ = result;
    // Cleared before the caller is released, or the caller's next command
    // could be set and then lost to this reset.
    requestPending_.store(false);
    requestSent_.Clear();
    replyReady_.Set();
}
