#include "am_thread.h"

#include "com_initialization.h"
#include "last_error_result.h"

CAMThread::CAMThread(HRESULT* result)
{
    if (result != nullptr && (!m_requestSent.IsValid() || !m_replyReady.IsValid())) {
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
    if (ThreadExists() || !m_requestSent.IsValid() || !m_replyReady.IsValid()) {
        return FALSE;
    }
    DWORD threadId = 0;
    m_thread.Reset(CreateThread(nullptr, 0, InitialThreadProc, this, 0, &threadId));
    return m_thread.IsValid();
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
    m_request = request;
    m_requestSent.Set();
    // The worker may end without replying (a ThreadProc that returns): then
    // the thread's end releases the caller.
    const HANDLE waits[] = {m_replyReady.Handle(), m_thread.Get()};
    const DWORD woken = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    if (woken != WAIT_OBJECT_0) {
        m_requestSent.Clear();
        return static_cast<DWORD>(E_FAIL);
    }
    return m_reply;
}

void CAMThread::Close()
{
    ScopedLock lock(m_AccessLock);
    if (!m_thread.IsValid()) {
        return;
    }
    WaitForSingleObject(m_thread.Get(), INFINITE);
    m_thread.Close();
}

DWORD CAMThread::GetRequest()
{
    m_requestSent.Wait();
    return m_request;
}

BOOL CAMThread::CheckRequest(DWORD* request)
{
    if (!m_requestSent.IsSet()) {
        return FALSE;
    }
    if (request != nullptr) {
        *request = m_request;
    }
    return TRUE;
}

void CAMThread::Reply(DWORD result)
{
    m_reply = result;
    // Cleared before the caller is released, or the caller's next command
    // could be set and then lost to this reset.
    m_requestSent.Clear();
    m_replyReady.Set();
}
