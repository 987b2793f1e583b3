/*
 * Lays a pattern's event list out as a row-by-channel table and turns cells into effect numbers
 * and parameters. GridsOf builds one grid per described pattern; EndEarlyWithBreak can then
 * lengthen a grid in place, and ProTrackerEffectOf translates single cells. Whether volumes and
 * note-offs occupy the effect column is fixed at construction, and both the constructor's
 * collision check and AddEffect's search for a free cell depend on it.
 */
#include "pattern_grid.h"

#include "description_checks.h"

namespace module_writer::detail {

PatternGrid::PatternGrid(const PatternDescription& pattern, int channels, bool volumeIsEffect)
    : rows_(pattern.rows), channels_(channels), volumeIsEffect_(volumeIsEffect),
      cells_(static_cast<std::size_t>(rows_) * channels)
{
    // A flag per cell finds duplicates even when the first event left its cell equal to an empty
    // one.
    std::vector<bool> taken(cells_.size(), false);
    for (const NoteEvent& event : pattern.events) {
        const std::size_t index = IndexOf(event.row, event.channel);
        const std::string where =
            "row " + std::to_string(event.row) + " channel " + std::to_string(event.channel) + ": ";
        Require(!taken[index], where + "two events");
        taken[index] = true;
        Cell cell{event.note, event.instrument, event.volume, event.effect, event.effectParam};
        if (volumeIsEffect_) {
            // The column holds one thing, so a volume together with a note-off is refused, as is
            // either one beside an explicit effect.
            const bool volumeAndNoteOff = cell.volume >= 0 && cell.note == kNoteOff;
            Require(!volumeAndNoteOff && (cell.effect == Effect::None || !VolumeTakesEffect(cell)),
                    where + "a volume or note-off goes in the effect column, which is taken");
        }
        cells_[index] = cell;
    }
}

bool PatternGrid::RowHas(int row, Effect effect) const
{
    for (int channel = 0; channel < channels_; ++channel) {
        if (At(row, channel).effect == effect) {
            return true;
        }
    }
    return false;
}

bool PatternGrid::AddEffect(int row, Effect effect, int param)
{
    for (int channel = 0; channel < channels_; ++channel) {
        Cell& cell = At(row, channel);
        // A volume or note-off bound for the effect column makes the cell taken, though its effect
        // field still reads None.
        if (cell.effect == Effect::None && !VolumeTakesEffect(cell)) {
            cell.effect = effect;
            cell.effectParam = param;
            return true;
        }
    }
    return false;
}

void PatternGrid::EndEarlyWithBreak(int storedRows, const std::string& format)
{
    if (rows_ == storedRows) {
        return;
    }
    const int last = rows_ - 1;
    if (!RowHas(last, Effect::PatternBreak) && !RowHas(last, Effect::JumpToOrder)) {
        Require(AddEffect(last, Effect::PatternBreak, 0),
                format + ": no free effect on the last row for the break a short pattern needs");
    }
    // The new grid starts with empty cells: 16 rows stored as 64 keep rows 0 to 15 and leave 16 to
    // 63 blank. storedRows must not be below rows_, since every old row is copied.
    PatternGrid stored(PatternDescription{storedRows, {}}, channels_, volumeIsEffect_);
    for (int row = 0; row < rows_; ++row) {
        for (int channel = 0; channel < channels_; ++channel) {
            stored.At(row, channel) = At(row, channel);
        }
    }
    *this = stored;
}

std::vector<PatternGrid> GridsOf(const ModuleDescription& description, bool volumeIsEffect)
{
    std::vector<PatternGrid> grids;
    for (const PatternDescription& pattern : description.patterns) {
        grids.emplace_back(pattern, description.channels, volumeIsEffect);
    }
    return grids;
}

int Bcd(int value)
{
    // Decimal 25 gives 2 * 16 + 5 = 37, which is 0x25.
    return (value / 10) * 16 + value % 10;
}

// Only the effect field is looked at: a cell with just a volume or note-off comes back as number
// 0.
ProTrackerEffect ProTrackerEffectOf(const Cell& cell)
{
    switch (cell.effect) {
    case Effect::None:
        break;
    case Effect::SetSpeed:
    case Effect::SetTempo:
        return {0xF, cell.effectParam}; // F below 0x20 is speed, from 0x20 tempo
    case Effect::XmSpeedZero:
        return {0xF, 0};
    case Effect::JumpToOrder:
        return {0xB, cell.effectParam};
    case Effect::PatternBreak:
        return {0xD, Bcd(cell.effectParam)};
    }
    return {0, cell.effectParam};
}

} // namespace module_writer::detail
