#include "player_options.h"

namespace {

// A setting that a switch turns on (or, for --quick, off) for one run.
struct SettingSwitch {
    const wchar_t* option;
    const char* valueName;
    std::int32_t value;
};

constexpr SettingSwitch kSettingSwitches[] = {
    {L"--mono", "Mono", 1},
    {L"--8bit", "8Bit", 1},
    {L"--loop", "LoopedPlayback", 1},
    {L"--quick", "InitialRunthrough", 0},
};

// A setting that an option sets to the number after it, within these bounds.
struct SettingValue {
    const wchar_t* option;
    const char* valueName;
    std::int32_t lowest;
    std::int32_t highest;
    const wchar_t* what; // what the number means, for the message
};

constexpr SettingValue kSettingValues[] = {
    {L"--rate", "SampleRate", 1000, 768000, L"a rate in frames per second"},
    {L"--quality", "ResamplingQuality", 0, 2, L"0 (none), 1 (linear) or 2 (cubic)"},
    {L"--voices", "ItMaxToMix", 1, 256, L"the most voices mixed at once"},
    {L"--volume", "Volume", 0, 800, L"a gain in percent"},
    {L"--buffer", "BufferSize", 1, 1048576, L"frames per media sample"},
};

// A decimal number without sign or spaces, within `lowest`..`highest`.
bool ParseBoundedNumber(const std::wstring& text, std::int32_t lowest, std::int32_t highest,
                        std::int32_t* value)
{
    if (text.empty() || text.size() > 9) {
        return false;
    }
    std::int32_t number = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9') {
            return false;
        }
        number = number * 10 + (c - L'0');
    }
    if (number < lowest || number > highest) {
        return false;
    }
    *value = number;
    return true;
}

const SettingSwitch* FindSettingSwitch(const std::wstring& argument)
{
    for (const SettingSwitch& settingSwitch : kSettingSwitches) {
        if (argument == settingSwitch.option) {
            return &settingSwitch;
        }
    }
    return nullptr;
}

const SettingValue* FindSettingValue(const std::wstring& argument)
{
    for (const SettingValue& settingValue : kSettingValues) {
        if (argument == settingValue.option) {
            return &settingValue;
        }
    }
    return nullptr;
}

} // namespace

bool ParsePlayerOptions(int argc, const wchar_t* const* argv, PlayerOptions* options, std::wstring* error)
{
    *options = PlayerOptions();
    for (int i = 1; i < argc; ++i) {
        const std::wstring argument = argv[i];
        const SettingSwitch* settingSwitch = FindSettingSwitch(argument);
        const SettingValue* settingValue = FindSettingValue(argument);
        if (argument == L"--help" || argument == L"-h" || argument == L"/?") {
            options->help = true;
        } else if (argument == L"--info") {
            options->infoOnly = true;
        } else if (argument == L"--mf") {
            options->mediaFoundation = true;
        } else if (argument == L"--no-progress") {
            options->showProgress = false;
        } else if (argument == L"--wav") {
            if (i + 1 >= argc) {
                *error = L"--wav needs the name of the file to write";
                return false;
            }
            options->wavPath = argv[++i];
        } else if (settingSwitch != nullptr) {
            options->settingsForRun.push_back({settingSwitch->valueName, settingSwitch->value});
        } else if (settingValue != nullptr) {
            std::int32_t value = 0;
            if (i + 1 >= argc ||
                !ParseBoundedNumber(argv[i + 1], settingValue->lowest, settingValue->highest, &value)) {
                *error = argument + L" takes " + settingValue->what + L", " +
                         std::to_wstring(settingValue->lowest) + L" to " +
                         std::to_wstring(settingValue->highest);
                return false;
            }
            ++i;
            options->settingsForRun.push_back({settingValue->valueName, value});
        } else if (argument.size() > 1 && argument[0] == L'-') {
            *error = L"unknown option " + argument;
            return false;
        } else if (options->file.empty()) {
            options->file = argument;
        } else {
            *error = L"only one file can be played at a time";
            return false;
        }
    }
    if (!options->help && options->file.empty()) {
        *error = L"no file given";
        return false;
    }
    if (options->infoOnly && !options->wavPath.empty()) {
        *error = L"--info and --wav cannot be combined";
        return false;
    }
    return true;
}

std::wstring PlayerUsage(const std::wstring& commandName)
{
    return L"usage: " + commandName +
           L" [options] [FILE]\n"
           L"Plays a tracker module (.it, .xm, .s3m, .mod) through DirectShow, with the source\n"
           L"filter registered for its extension; other files go to DirectShow's own RenderFile.\n"
           L"  --wav OUT.wav    write the PCM to OUT.wav as fast as it renders, instead of playing\n"
           L"  --info           print the title, duration, format, song message and settings\n"
           L"  --mf             through Media Foundation (tralmo_mf.dll) instead of DirectShow\n"
           L"  --no-progress    do not draw the progress line\n"
           L"  --help           this text\n"
           L"The filter's settings for this run only (the stored ones are put back afterwards):\n"
           L"  --rate HZ        output rate, 1000 to 768000 frames per second (SampleRate)\n"
           L"  --mono           one channel (Mono)\n"
           L"  --8bit           8-bit samples (8Bit)\n"
           L"  --quality 0|1|2  resampling: none, linear, cubic (ResamplingQuality)\n"
           L"  --voices N       mix at most N voices at once, 1 to 256 (ItMaxToMix)\n"
           L"  --volume PCT     gain in percent, 0 to 800; 100 is unity (Volume)\n"
           L"  --buffer FRAMES  frames per media sample, at least (BufferSize)\n"
           L"  --loop           keep playing through the module's loops (LoopedPlayback)\n"
           L"  --quick          load without measuring the length (InitialRunthrough 0)\n"
           L"Exit codes: 0 done, 1 usage, 2 no such file, 3 not playable,\n"
           L"            4 source filter not registered, 5 playback or file failure,\n"
           L"            130 interrupted (Ctrl+C).\n";
}
