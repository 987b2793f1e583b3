// CAMThread: one worker thread that takes commands from other threads. A
// caller sends a command with CallWorker and waits until the worker answers
// it with Reply; the worker waits for commands with GetRequest or polls for
// them with CheckRequest. The worker joins COM's multithreaded apartment
// (CoInitializeEx with COINIT_DISABLE_OLE1DDE) for its whole life.
//
// A command is announced twice: by an atomic flag, which CheckRequest reads
// without a system call (a streaming worker asks once per sample), and by an
// event, which the worker's waits use.
//
// Locking: m_AccessLock serialises callers, so that one command is in
// flight at a time.
#pragma once

#include "critical_section.h"
#include "event.h"
#include "kernel_handle.h"

#include <windows.h>

#include <atomic>

class CAMThread {
public:
    // `result` (may be null) gets a failure when the events cannot be made.
    explicit CAMThread(HRESULT* result = nullptr);
    // Waits for a running thread to end; the subclass must have told it to.
    virtual ~CAMThread();
    CAMThread(const CAMThread&) = delete;
    CAMThread& operator=(const CAMThread&) = delete;

    // Starts the thread; false when it is already there or cannot start.
    BOOL Create();
    // Sends `request` and waits for the worker's reply; E_FAIL without a thread.
    DWORD CallWorker(DWORD request);
    // Waits for the thread to end and forgets it.
    void Close();
    BOOL ThreadExists() const { return thread_.IsValid(); }

    // For the worker. GetRequest waits for the next command; CheckRequest
    // tells whether one is waiting (and which) without taking it; Reply
    // answers the command and releases its caller.
    DWORD GetRequest();
    BOOL CheckRequest(DWORD* request);
    void Reply(DWORD result);
    // Signalled while a command waits for its reply.
    HANDLE GetRequestHandle() const { return requestSent_.Handle(); }

    CriticalSection m_AccessLock;

protected:
    // The worker's body; its result is the thread's exit code.
    virtual DWORD ThreadProc() = 0;

private:
    static DWORD WINAPI InitialThreadProc(LPVOID parameter);

    // Set after request_ is written, cleared by Reply before requestSent_.
    std::atomic<bool> requestPending_{false};
    Event requestSent_{Event::Reset::Manual}; // set by callers, cleared by Reply
    Event replyReady_{Event::Reset::Automatic};
    volatile DWORD request_ = 0;
    volatile DWORD reply_ = 0;
    KernelHandle thread_;
};
