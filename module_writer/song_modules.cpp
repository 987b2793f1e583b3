/*
 * Builds small multi-song modules along with the figures a song search should find in them: first
 * orders and lengths in seconds. Each case assembles patterns whose last rows jump, break or run
 * on, wraps them into a looped-sample module at one common speed and tempo, and derives the
 * expected seconds from the same row counts. A change to a pattern's rows or exit must therefore
 * be carried into the expected starts and lengths beside it. Pattern numbers equal order numbers
 * except in the case with markers.
 */
#include "song_modules.h"

#include "module_writer.h"

#include <utility>

namespace module_writer {

namespace {

constexpr int kSpeed = 6;
constexpr int kTempo = 125;

// A row lasts speed * 2.5 / tempo seconds: 6 * 2.5 / 125 = 0.12 s at the usual speed, 0.06 s at
// speed 3. The tempo is fixed, so this holds only for modules that stay at kTempo.
double RowSeconds(int speed)
{
    return speed * 2.5 / kTempo;
}

// A pattern of `rows` rows whose first row plays the sample at its own pitch,
// so that each pattern sounds different, and whose last row leaves it by
// `exit` (Effect::None: it runs on into the next order).
PatternDescription Pattern(ModuleFormat format, int rows, int pitch, Effect exit = Effect::None,
                           int exitParam = 0)
{
    // The note sits on channel 0 and the exit on channel 1, so the two never share a cell, even in
    // a pattern of one row.
    PatternDescription pattern;
    pattern.rows = rows;
    NoteEvent note;
    note.note = MiddleCNote(format) + pitch;
    note.instrument = 1;
    pattern.events.push_back(note);
    if (exit != Effect::None) {
        NoteEvent leave;
        // Rows count from 0, so the exit takes effect after all `rows` rows have played. Its
        // parameter is an order for a jump, and a row of the next order for a break.
        leave.row = rows - 1;
        leave.channel = 1;
        leave.effect = exit;
        leave.effectParam = exitParam;
        pattern.events.push_back(leave);
    }
    return pattern;
}

ModuleDescription Module(ModuleFormat format, std::vector<PatternDescription> patterns,
                         std::vector<int> orders)
{
    ModuleDescription description;
    description.format = format;
    description.speed = kSpeed;
    description.tempo = kTempo;
    // Relies on a new description already holding a sample. Looping its whole length keeps each
    // note sounding until the next one, however long the pattern is.
    SampleDescription& sample = description.samples.front();
    sample.loopStart = 0;
    sample.loopEnd = sample.lengthFrames;
    description.patterns = std::move(patterns);
    description.orders = std::move(orders);
    return description;
}

double Seconds(int rows)
{
    return rows * RowSeconds(kSpeed);
}

} // namespace

std::vector<SongModule> SongModules(ModuleFormat format)
{
    std::vector<SongModule> cases;
    const ModuleFormat f = format;

    {
        // The first song plays at speed 3, which it sets; the second starts
        // from the module's own speed, 6.
        std::vector<PatternDescription> patterns{Pattern(f, 8, 0), Pattern(f, 6, 2, Effect::JumpToOrder, 0),
                                                 Pattern(f, 10, 4), Pattern(f, 4, 5, Effect::JumpToOrder, 2)};
        // Goes on row 0, so all 14 rows of the first song run at speed 3: 14 * 0.06 = 0.84 s.
        // Channel 2 keeps it clear of the note and the exit. The second song's 14 rows take 1.68 s
        // at speed 6.
        NoteEvent speed;
        speed.channel = 2;
        speed.effect = Effect::SetSpeed;
        speed.effectParam = 3;
        patterns[0].events.push_back(speed);
        cases.push_back({"two songs, each looping back by a jump",
                         Module(f, std::move(patterns), {0, 1, 2, 3}),
                         {0, 2},
                         {14 * RowSeconds(3), Seconds(14)},
                         {},
                         {}});
    }
    // Order 0 jumps to 2, which jumps back: 8 + 6 = 14 rows. Order 1 was passed over and repeats
    // itself for 5 rows. Order 3 breaks to the first row of order 4, giving 7 + 9 = 16.
    cases.push_back(
        {"three songs: a jump over an order, a single-order song, a break into the last",
         Module(f,
                {Pattern(f, 8, 0, Effect::JumpToOrder, 2), Pattern(f, 5, 2, Effect::JumpToOrder, 1),
                 Pattern(f, 6, 4, Effect::JumpToOrder, 0), Pattern(f, 7, 5, Effect::PatternBreak, 0),
                 Pattern(f, 9, 7)},
                {0, 1, 2, 3, 4}),
         {0, 1, 3},
         {Seconds(14), Seconds(5), Seconds(16)},
         {},
         {}});
    // The first song plays orders 0 and 3, 8 + 7 = 15 rows. The second starts at order 1 and
    // shares order 3, so it lasts 5 + 7 = 12 rows, or 5 when cut off at the shared order.
    cases.push_back(
        {"four songs, the second jumping into the first one's orders",
         Module(f,
                {Pattern(f, 8, 0, Effect::JumpToOrder, 3), Pattern(f, 5, 2, Effect::JumpToOrder, 3),
                 Pattern(f, 6, 4, Effect::JumpToOrder, 2), Pattern(f, 7, 5, Effect::JumpToOrder, 0),
                 Pattern(f, 9, 7, Effect::PatternBreak, 0), Pattern(f, 3, 9)},
                {0, 1, 2, 3, 4, 5}),
         {0, 1, 2, 4},
         {Seconds(15), Seconds(12), Seconds(6), Seconds(12)},
         {Seconds(15), Seconds(5), Seconds(6), Seconds(12)},
         "libopenmpt ends the second song where it reaches order 3, which the first song played; "
         "DUMB's songs end only where their flow goes back"});
    // The break enters order 1 at row 4, so 8 of its 12 rows play: 8 + 8 = 16. Entered at row 0 it
    // gives 8 + 12 = 20.
    cases.push_back({"one song that breaks into the middle of its second order",
                     Module(f, {Pattern(f, 8, 0, Effect::PatternBreak, 4), Pattern(f, 12, 3)}, {0, 1}),
                     {0},
                     {Seconds(16)},
                     format == ModuleFormat::Mod ? std::vector<double>{Seconds(20)} : std::vector<double>{},
                     format == ModuleFormat::Mod
                         ? "libopenmpt reads this MOD's D04 as D00 and enters order 1 at its "
                           "first row: a reading of the break, not of the songs"
                         : ""});
    // The flow is 0, 2, then back to 1. Stopping at that jump gives 8 + 6 = 14 rows; playing on
    // through order 1 until order 2 comes round again adds 5, which makes 19.
    cases.push_back(
        {"one song whose loop goes back to an order it has not played",
         Module(f,
                {Pattern(f, 8, 0, Effect::JumpToOrder, 2), Pattern(f, 5, 2),
                 Pattern(f, 6, 4, Effect::JumpToOrder, 1)},
                {0, 1, 2}),
         {0},
         {Seconds(14)},
         {Seconds(19)},
         "libopenmpt plays on through the loop to the first row played before; DUMB's songs end at "
         "their first jump back, and the order the loop goes to belongs to the song"});
    // Start orders index the order list with its markers counted: pattern 2 stands at order 4 and
    // pattern 4 at order 7. The songs last 8 + 6, 10 + 4 and 7 rows.
    if (format == ModuleFormat::It || format == ModuleFormat::S3m) {
        cases.push_back({"three songs between skip and end markers",
                         Module(f,
                                {Pattern(f, 8, 0), Pattern(f, 6, 2), Pattern(f, 10, 4), Pattern(f, 4, 5),
                                 Pattern(f, 7, 7)},
                                {0, 1, kEndOrder, kSkipOrder, 2, 3, kEndOrder, 4}),
                         {0, 4, 7},
                         {Seconds(14), Seconds(14), Seconds(7)},
                         {},
                         {}});
    }
    return cases;
}

} // namespace module_writer
