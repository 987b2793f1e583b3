// How the worker's stream survives a seek. A seek (on another thread) counts
// itself, flushes downstream and restarts the renderer, all under the
// playback lock; it never commands the worker. The worker compares the count
// with the one its last FillBuffer noted:
// - a sample filled before the seek is dropped instead of delivered after
//   the flush, and a delivery the flush refused does not end the stream;
// - an end of module found before the seek is not announced downstream, and
//   at the end of the module the worker waits for a seek (or a command)
//   instead of ending its loop, so a seek after the end plays on.
#include "module_output_pin.h"

HRESULT ModuleOutputPin::Deliver(IMediaSample* sample)
{
    ScopedLock delivery(m_deliveryLock);
    // Filled at the position before a seek whose flush has begun: the flush
    // discards such samples, so it is not sent after it.
    if (SeekFollowedLastFill()) {
        return S_OK;
    }
    return CSourceStream::Deliver(sample);
}

HRESULT ModuleOutputPin::DeliverEndOfStream()
{
    ScopedLock delivery(m_deliveryLock);
    // The end was found at the position before a seek; the stream goes on
    // from the new one.
    if (m_lastFillEndedStream && SeekFollowedLastFill()) {
        return S_OK;
    }
    return CSourceStream::DeliverEndOfStream();
}

bool ModuleOutputPin::ShouldContinueAfterDeliveryFailure(HRESULT /*deliveryResult*/)
{
    return SeekFollowedLastFill();
}

HRESULT ModuleOutputPin::DoBufferProcessingLoop()
{
    for (;;) {
        const HRESULT ended = CSourceStream::DoBufferProcessingLoop();
        // A command, a failure or a refused delivery ends the loop as ever.
        if (!m_lastFillEndedStream || !WaitForSeekOrCommand()) {
            return ended;
        }
    }
}

bool ModuleOutputPin::WaitForSeekOrCommand()
{
    const HANDLE wakers[] = {GetRequestHandle(), m_seekDone.Handle()};
    constexpr DWORD kSeekDone = WAIT_OBJECT_0 + 1;
    for (;;) {
        DWORD command = 0;
        if (CheckRequest(&command)) {
            return false;
        }
        if (SeekFollowedLastFill()) {
            return true;
        }
        // The seek event may be left over from a seek that came before the
        // last fill; the count above tells.
        if (WaitForMultipleObjects(2, wakers, FALSE, INFINITE) != kSeekDone) {
            return false;
        }
    }
}

void ModuleOutputPin::SeekTo(LONGLONG* position, bool returnTime)
{
    ScopedLock playback(m_playback.Lock);
    // Counted before the flush begins, so that the worker knows any refusal
    // the flush causes, and any sample filled before, for what it is.
    ++m_seeksStarted;
    // The flush and new-segment results are ignored on purpose: an
    // unconnected pin answers VFW_E_NOT_CONNECTED, and the seek goes on.
    DeliverBeginFlush();
    {
        // A delivery in progress has been released by the flush; once it is
        // back, nothing filled before this seek can still reach downstream.
        ScopedLock delivery(m_deliveryLock);
    }
    DeliverEndFlush();
    DeliverNewSegment(*position, PlaybackState::ModuleToReference(m_playback.Length), 1.0);
    m_playback.RestartAt(*position);
    if (returnTime) {
        *position = PlaybackState::ModuleToReference(m_playback.ModulePosition());
    }
    m_seekDone.Set();
}
