// A pattern as a rows-by-channels table of cells, the shape every format
// stores.
#pragma once

#include "module_description.h"

#include <cstddef>
#include <string>
#include <vector>

namespace module_writer::detail {

struct Cell {
    int note = kNoNote;
    int instrument = 0;
    int volume = -1;
    Effect effect = Effect::None;
    int effectParam = 0;

    bool Empty() const { return note == kNoNote && instrument == 0 && volume < 0 && effect == Effect::None; }
};

class PatternGrid {
public:
    // The caller has checked the events' rows and channels. In a format
    // without a volume column (MOD) volumes and note-offs are effects, so a
    // cell cannot also carry another effect.
    PatternGrid(const PatternDescription& pattern, int channels, bool volumeIsEffect = false);

    // True when the cell's volume or note-off is stored as its effect.
    bool VolumeTakesEffect(const Cell& cell) const
    {
        return volumeIsEffect_ && (cell.volume >= 0 || cell.note == kNoteOff);
    }

    int Rows() const { return rows_; }
    int Channels() const { return channels_; }
    const Cell& At(int row, int channel) const { return cells_[IndexOf(row, channel)]; }
    Cell& At(int row, int channel) { return cells_[IndexOf(row, channel)]; }

    bool RowHas(int row, Effect effect) const;

    // Puts the effect on the row's first channel that has none; false when
    // every channel of the row already has one.
    bool AddEffect(int row, Effect effect, int param);

    // S3M and MOD store 64 rows: a shorter pattern ends with a break on its
    // last row, unless that row already leaves the pattern.
    void EndEarlyWithBreak(int storedRows, const std::string& format);

private:
    std::size_t IndexOf(int row, int channel) const
    {
        return static_cast<std::size_t>(row) * channels_ + channel;
    }

    int rows_;
    int channels_;
    bool volumeIsEffect_;
    std::vector<Cell> cells_;
};

std::vector<PatternGrid> GridsOf(const ModuleDescription& description, bool volumeIsEffect = false);

// The usual binary-coded decimal of the XM, S3M and MOD break row.
int Bcd(int value);

// A cell's effect as XM and MOD number it (F speed or tempo, B jump, D break
// at a decimal-coded row); no effect is number 0 with the cell's parameter.
struct ProTrackerEffect {
    int number;
    int param;
};
ProTrackerEffect ProTrackerEffectOf(const Cell& cell);

} // namespace module_writer::detail
