// The songs DUMB finds in modules that hold several, against what each case
// says and against libopenmpt's song search (a reference only: nothing that
// ships links it): every song's first order and length, each length against
// DUMB's own silent run from that order, the first against the length
// loading gives, and libopenmpt's count and durations, which differ only
// where the case says why.
//
//   song_reference
//
// prints one line per case and format; exits nonzero on any unexplained
// difference.
#include "module_writer.h"
#include "native_modules.h"
#include "song_modules.h"

#include <cmath>
#include <cstdio>
#include <libopenmpt/libopenmpt.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

using module_writer::ModuleFormat;

// DUMB counts 1/65536 s and rounds each tick's time; libopenmpt counts
// seconds in floating point.
constexpr double kSecondsTolerance = 0.001;

std::string SecondsList(const std::vector<double>& seconds)
{
    std::ostringstream text;
    text.precision(3);
    text << std::fixed;
    for (std::size_t i = 0; i < seconds.size(); ++i) {
        text << (i == 0 ? "" : " ") << seconds[i];
    }
    return text.str();
}

bool SameSeconds(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::fabs(a[i] - b[i]) > kSecondsTolerance) {
            return false;
        }
    }
    return true;
}

// The song from `order` played silently by DUMB to its first loop, in
// 1/65536 s.
long SilentRunLength(DUH* duh, int order)
{
    SigrendererHandle renderer(dumb_it_start_at_order(duh, 2, order));
    if (!renderer) {
        return -1;
    }
    DUMB_IT_SIGRENDERER* itRenderer = duh_get_it_sigrenderer(renderer.get());
    dumb_it_set_loop_callback(itRenderer, &dumb_it_callback_terminate, nullptr);
    dumb_it_set_xm_speed_zero_callback(itRenderer, &dumb_it_callback_terminate, nullptr);
    constexpr long kStep = 65536L * 60;
    long total = 0;
    for (;;) {
        const long ran = duh_sigrenderer_generate_samples(renderer.get(), 0.0f, 1.0f, kStep, nullptr);
        total += ran;
        if (ran < kStep) {
            return total;
        }
    }
}

std::vector<double> OpenmptSeconds(const std::vector<std::uint8_t>& bytes)
{
    std::ostringstream quiet;
    openmpt::module module(bytes, quiet);
    std::vector<double> seconds;
    for (std::int32_t song = 0; song < module.get_num_subsongs(); ++song) {
        module.select_subsong(song);
        seconds.push_back(module.get_duration_seconds());
    }
    return seconds;
}

// Checks one case; prints it; false on an unexplained difference.
bool CheckCase(const module_writer::SongModule& song, const char* format)
{
    const std::vector<std::uint8_t> bytes = module_writer::WriteModule(song.description);
    const std::vector<char> chars(bytes.begin(), bytes.end());
    DuhHandle duh = ReadModule(chars, true);
    if (!duh) {
        std::printf("FAIL %s %s: DUMB does not read it\n", format, song.name.c_str());
        return false;
    }
    DUMB_IT_SIGDATA* sigdata = duh_get_it_sigdata(duh.get());
    std::vector<DUMB_IT_SONG> found(dumb_it_sd_get_n_orders(sigdata));
    const int count =
        dumb_it_find_songs(sigdata, found.data(), static_cast<int>(found.size()), nullptr, nullptr);
    bool good = count >= 1;
    std::vector<int> starts;
    std::vector<double> seconds;
    for (int i = 0; i < count; ++i) {
        starts.push_back(found[i].start_order);
        seconds.push_back(found[i].length / 65536.0);
        if (found[i].length != SilentRunLength(duh.get(), found[i].start_order)) {
            std::printf("FAIL %s %s: song %d is %ld long, DUMB's silent run from order %d %ld\n", format,
                        song.name.c_str(), i + 1, found[i].length, found[i].start_order,
                        SilentRunLength(duh.get(), found[i].start_order));
            good = false;
        }
    }
    if (count >= 1 && found[0].length != duh_get_length(duh.get())) {
        std::printf("FAIL %s %s: the first song is %ld long, loading measured %ld\n", format,
                    song.name.c_str(), found[0].length, duh_get_length(duh.get()));
        good = false;
    }
    if (starts != song.startOrders || !SameSeconds(seconds, song.songSeconds)) {
        std::printf("FAIL %s %s: songs at %d orders, lasting %s; expected %s\n", format, song.name.c_str(),
                    count, SecondsList(seconds).c_str(), SecondsList(song.songSeconds).c_str());
        good = false;
    }

    const std::vector<double> openmpt = OpenmptSeconds(bytes);
    const std::vector<double>& expected =
        song.libopenmptSongSeconds.empty() ? song.songSeconds : song.libopenmptSongSeconds;
    if (!SameSeconds(openmpt, expected)) {
        std::printf("FAIL %s %s: libopenmpt finds %zu songs lasting %s; expected %s\n", format,
                    song.name.c_str(), openmpt.size(), SecondsList(openmpt).c_str(),
                    SecondsList(expected).c_str());
        good = false;
    }
    std::printf("%s %-4s %-80s DUMB %s | libopenmpt %s%s%s\n", good ? "ok  " : "FAIL", format,
                song.name.c_str(), SecondsList(seconds).c_str(), SecondsList(openmpt).c_str(),
                song.libopenmptDifference.empty() ? "" : " | ", song.libopenmptDifference.c_str());
    return good;
}

} // namespace

int main()
{
    bool good = true;
    const ModuleFormat formats[] = {ModuleFormat::It, ModuleFormat::Xm, ModuleFormat::S3m, ModuleFormat::Mod};
    for (ModuleFormat format : formats) {
        const char* name = module_writer::ExtensionOf(format) + 1;
        for (const module_writer::SongModule& song : module_writer::SongModules(format)) {
            good = CheckCase(song, name) && good;
        }
    }
    dumb_exit();
    return good ? 0 : 1;
}
