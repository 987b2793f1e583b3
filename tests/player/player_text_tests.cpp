// The progress line at each width a terminal may have: the fullest form that
// leaves the last column free, never one that wraps.
#include "player_text.h"

#include "time_base.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using time_base::kReferencePerSecond;

// Copies character by character, which is exact for the plain ASCII these lines consist of.
std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

struct ProgressCase {
    int columns;
    long long positionSeconds;
    long long durationSeconds; // 0: unknown
    const char* line;
};

TEST(ProgressLine, IsTheFullestFormThatLeavesTheTerminalsLastColumnFree)
{
    // Around the bar go two brackets, two gaps of two, 11 characters of times and 12 of elapsed,
    // 29 in all. At 50 columns a 49-character line leaves 20 cells; at 40 it leaves 10, the
    // shortest bar here, and at 39 the bar is gone. The filled part rounds down: 21 of 42 seconds
    // in 29 cells is 14.5, drawn as 14.
    const ProgressCase cases[] = {
        {80, 21, 42, "[###############---------------]  0:21 / 0:42  elapsed 0:22"},
        {60, 21, 42, "[###############---------------]  0:21 / 0:42  elapsed 0:22"},
        {59, 21, 42, "[##############---------------]  0:21 / 0:42  elapsed 0:22"},
        {50, 42, 42, "[####################]  0:42 / 0:42  elapsed 0:22"},
        {40, 21, 42, "[#####-----]  0:21 / 0:42  elapsed 0:22"},
        {39, 21, 42, "0:21 / 0:42  elapsed 0:22"},
        {26, 21, 42, "0:21 / 0:42  elapsed 0:22"},
        {25, 21, 42, "0:21 / 0:42"},
        {11, 21, 42, "0:21"},
        {80, 52, 0, "0:52 played  elapsed 0:22"},
        {20, 52, 0, "0:52 played"},
        {8, 52, 0, "0:52"},
    };
    for (const ProgressCase& c : cases) {
        const std::wstring line =
            ProgressLine(c.positionSeconds * kReferencePerSecond, c.durationSeconds * kReferencePerSecond,
                         22 * kReferencePerSecond, c.columns);
        EXPECT_EQ(Narrow(line), c.line) << c.columns << " columns";
        EXPECT_LT(line.size(), static_cast<std::size_t>(c.columns));
    }
}

TEST(ProgressLine, OfALoopedPlaybackDropsItsNoteWhenNarrow)
{
    const REFERENCE_TIME played = (26 * 60 + 45) * kReferencePerSecond;
    EXPECT_EQ(Narrow(LoopedProgressLine(played, 0, 80)), "  26:45 played  (looped playback: Ctrl+C stops)");
    // The long note would make 45 characters; the short one makes 22.
    EXPECT_EQ(Narrow(LoopedProgressLine(played, 0, 30)), "26:45 played  (looped)");
    // With a position of -1 the line falls back to the elapsed time.
    EXPECT_EQ(Narrow(LoopedProgressLine(-1, 3 * kReferencePerSecond, 16)), "0:03 elapsed");
}

} // namespace
