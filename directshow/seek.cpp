// The pin's seek, SeekTo, and how the worker's stream survives it. A seek (on
// another thread) counts itself, flushes downstream and restarts the renderer,
// all under the playback lock; it never commands the worker. The worker compares the count
// with the one its last FillBuffer noted:
// - a sample filled before the seek is dropped instead of delivered after
//   the flush, and a delivery the flush refused does not end the stream;
// - an end of module found before the seek is not announced downstream, and
//   at the end of the module the worker waits for a seek (or a command)
//   instead of ending its loop, so a seek after the end plays on.
// Between its flush's beginning and end, a seek waits a moment for a delivery
// under way to come back, so that nothing filled before it arrives after the
// flush. It does not wait for ever: a delivery held up downstream by a lock
// the seeking thread holds (an application callback asking the graph where
// playback stands, while the graph seeks) must not hang both.
#include "module_output_pin.h"

namespace {

// A flush makes a renderer let go of what it holds at once; a delivery that
// takes longer than this to come back is stuck on something else.
constexpr DWORD kDeliveryReturnMilliseconds = 100;

} // namespace

bool ModuleOutputPin::BeginDelivery(bool overtakable)
{
    // Entered before the count is read: a seek that counts itself after this
    // read finds the delivery under way and waits for it.
    delivery_.Enter();
    if (overtakable && SeekFollowedLastFill()) {
        EndDelivery();
        return false;
    }
    return true;
}

HRESULT ModuleOutputPin::Deliver(IMediaSample* sample)
{
    // Filled at the position before a seek whose flush has begun: the flush
    // discards such samples, so it is not sent after it.
    if (!BeginDelivery(true)) {
        return S_OK;
    }
    const HRESULT hr = CSourceStream::Deliver(sample);
    EndDelivery();
    return hr;
}

HRESULT ModuleOutputPin::DeliverEndOfStream()
{
    // An end of module found before a seek is not announced: the stream goes
    // on from the new position. The end after a failed fill always is.
    if (!BeginDelivery(lastFillEndedStream_)) {
        return S_OK;
    }
    const HRESULT hr = CSourceStream::DeliverEndOfStream();
    EndDelivery();
    return hr;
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
        if (!lastFillEndedStream_ || !WaitForSeekOrCommand()) {
            return ended;
        }
    }
}

bool ModuleOutputPin::WaitForSeekOrCommand()
{
    const HANDLE wakers[] = {GetRequestHandle(), seekDone_.Handle()};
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

void ModuleOutputPin::SeekTo(LONGLONG* positionReference, bool returnTime)
{
    playback_.RunUnderLock([&] { SeekLocked(positionReference, returnTime); });
}

void ModuleOutputPin::SeekLocked(LONGLONG* positionReference, bool returnTime)
{
    // Counted before the flush begins, so that the worker knows any refusal
    // the flush causes, and any sample filled before, for what it is.
    ++seeksStarted_;
    // The flush and new-segment results are ignored on purpose: an
    // unconnected pin answers VFW_E_NOT_CONNECTED, and the seek goes on.
    DeliverBeginFlush();
    // Ignored on purpose: once the wait is over the seek goes on, whether or
    // not the delivery came back.
    delivery_.WaitUntilIdle(kDeliveryReturnMilliseconds);
    DeliverEndFlush();
    DeliverNewSegment(*positionReference, PlaybackState::ModuleToReference(playback_.LengthModule()), 1.0);
    playback_.RestartAt(*positionReference);
    if (returnTime) {
        *positionReference = PlaybackState::ModuleToReference(playback_.ModulePosition());
    }
    seekDone_.Set();
}
