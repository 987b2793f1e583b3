// The floor of a streaming run: a source of our own that renders nothing. Its
// worker takes a sample from the allocator, sets its length and times and
// delivers it, a set number of times, then ends the stream: what is left of a
// run's time is what Wine's allocator, Sample Grabber and Null Renderer cost.
#pragma once

#include "source.h"
#include "source_stream.h"

class FloorSource : public CSource {
public:
    // A new filter with one reference, or null: `samples` samples of
    // `sampleFrames` frames of 16-bit stereo at 44100 Hz.
    static CSource* Create(long samples, long sampleFrames);

private:
    FloorSource();
};
