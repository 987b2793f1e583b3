/*
 * Turns the command line into a PlayerOptions and produces the usage text. ParsePlayerOptions
 * splits each argument into name and value, looks the name up in the table built from
 * player_options.def, and passes it to ApplyOption, which stores the result. Options for the
 * filter's settings are not applied here but collected in settingsForRun as pairs of name and
 * number. Ranges come from the settings table for parsing, error messages and usage text alike, so
 * a changed limit shows in all three.
 */
#include "player_options.h"

#include "filter_settings.h"

// The .def file is expanded into one entry per option. An option must be listed there to be
// recognised at all, and must also be handled in ApplyOption to have an effect.
const PlayerOptionName kPlayerOptionNames[] = {
#define TRALMO_PLAYER_OPTION(option, takesValue) {option, (takesValue) != 0},
#include "player_options.def"
#undef TRALMO_PLAYER_OPTION
};
const std::size_t kPlayerOptionCount = sizeof(kPlayerOptionNames) / sizeof(kPlayerOptionNames[0]);

namespace {

// A setting that a switch turns on (or, for --quick, off) for one run.
struct SettingSwitch {
    const wchar_t* option;
    const char* valueName;
    // What the switch stores, which need not be 1: --quick turns its setting off with 0.
    std::int32_t value;
};

constexpr SettingSwitch kSettingSwitches[] = {
    {L"--mono", "Mono", 1},
    {L"--8bit", "8Bit", 1},
    {L"--loop", "LoopedPlayback", 1},
    {L"--quick", "InitialRunthrough", 0},
};

// A setting that an option sets to the number after it, within the bounds
// the settings table offers.
struct SettingValue {
    const wchar_t* option;
    // Refers to the row of the settings table instead of copying it, so the name and the bounds
    // stay those of the table.
    const SettingsValue& setting;
    const wchar_t* what; // what the number means, for the message
};

const SettingValue kSettingValues[] = {
    {L"--rate", SettingsValueOf(&FilterSettings::SampleRate), L"a rate in frames per second"},
    {L"--quality", SettingsValueOf(&FilterSettings::ResamplingQuality), L"0 (none), 1 (linear) or 2 (cubic)"},
    {L"--voices", SettingsValueOf(&FilterSettings::ItMaxToMix), L"the most voices mixed at once"},
    {L"--volume", SettingsValueOf(&FilterSettings::Volume), L"a gain in percent"},
    {L"--buffer", SettingsValueOf(&FilterSettings::BufferSize), L"frames per media sample"},
};

// "LOWEST to HIGHEST" for the field's range.
std::wstring RangeText(std::int32_t FilterSettings::*field)
{
    const SettingsValue& setting = SettingsValueOf(field);
    return std::to_wstring(setting.lowest) + L" to " + std::to_wstring(setting.highest);
}

// A decimal number without sign or spaces, within `lowest`..`highest`.
bool ParseBoundedNumber(const std::wstring& text, std::int32_t lowest, std::int32_t highest,
                        std::int32_t* value)
{
    // Nine digits make at most 999,999,999, which fits in 32 bits, so the loop cannot overflow.
    // Leading zeros count towards the nine.
    if (text.empty() || text.size() > 9) {
        return false;
    }
    std::int32_t number = 0;
    for (const wchar_t c : text) {
        // Refuses signs, spaces and decimal points: "48000" passes, while "-5" and "48k" do not.
        // `value` is written only on success.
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

// Carries out one option of the table; `value` is what followed it (null
// when nothing did, or when it takes none).
bool ApplyOption(const std::wstring& option, const wchar_t* value, PlayerOptions* options,
                 std::wstring* error)
{
    // Both lookups give null for an option outside their table; the later branches rely on that.
    const SettingSwitch* settingSwitch = FindSettingSwitch(option);
    const SettingValue* settingValue = FindSettingValue(option);
    if (option == L"--help" || option == L"-h" || option == L"/?") {
        options->help = true;
    } else if (option == L"--info") {
        options->infoOnly = true;
    } else if (option == L"--mf") {
        options->mediaFoundation = true;
    } else if (option == L"--subsong") {
        std::int32_t number = 0;
        // The lower bound of 1 keeps 0 free to mean that no song was chosen. The upper bound only
        // fits the parser; RunPlayer compares the number with the songs in the file.
        if (value == nullptr || !ParseBoundedNumber(value, 1, 999999999, &number)) {
            *error = L"--subsong takes a song's number, from 1";
            return false;
        }
        options->song = number;
    } else if (option == L"--all-songs") {
        options->allSongs = true;
    } else if (option == L"--no-progress") {
        options->showProgress = false;
    } else if (option == L"--wav") {
        // Catches both a missing value and an empty one, as in "--wav=". An empty path would
        // otherwise look as if --wav had not been given.
        if (value == nullptr || *value == L'\0') {
            *error = L"--wav needs the name of the file to write";
            return false;
        }
        options->wavPath = value;
    } else if (settingSwitch != nullptr) {
        // Appends without looking for an earlier entry, so a repeated option leaves several
        // entries in command-line order.
        options->settingsForRun.push_back({settingSwitch->valueName, settingSwitch->value});
    } else if (settingValue != nullptr) {
        std::int32_t number = 0;
        if (value == nullptr || !ParseBoundedNumber(value, settingValue->setting.lowest,
                                                    settingValue->setting.highest, &number)) {
            *error =
                option + L" takes " + settingValue->what + L", " + RangeText(settingValue->setting.field);
            return false;
        }
        options->settingsForRun.push_back({settingValue->setting.name, number});
    } else {
        *error = L"unknown option " + option;
        return false;
    }
    return true;
}

} // namespace

// Resets `options` first, so nothing from an earlier call remains. On false, `error` holds the
// reason and `options` may be partly filled.
bool ParsePlayerOptions(int argc, const wchar_t* const* argv, PlayerOptions* options, std::wstring* error)
{
    *options = PlayerOptions();
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::wstring argument = argv[i];
        // As GNU tools do: "--" ends the options, and "--name=value" is "--name value".
        if (!optionsEnded && argument == L"--") {
            optionsEnded = true;
            continue;
        }
        // The rfind from position 0 tests only whether the argument starts with "--". For
        // "--rate=48000" the equals sign is at 6, so the name is "--rate" and the value starts at
        // 7. Arguments without that prefix are not split, so a file name may contain an equals
        // sign.
        const std::size_t equals = argument.rfind(L"--", 0) == 0 ? argument.find(L'=') : std::wstring::npos;
        // After "--" the name is left empty, so the lookup finds nothing and the argument is taken
        // as the file, even if it begins with a dash. Without an equals sign, substr(0, npos)
        // gives the whole argument.
        const std::wstring optionPart = optionsEnded ? std::wstring() : argument.substr(0, equals);
        const PlayerOptionName* name = FindPlayerOption(optionPart);
        if (name == nullptr) {
            // A single "-" is too short to count as an option and is taken as a file name.
            if (!optionsEnded && argument.size() > 1 && argument[0] == L'-') {
                *error = L"unknown option " + optionPart;
                return false;
            }
            if (!options->file.empty()) {
                *error = L"only one file can be played at a time";
                return false;
            }
            options->file = argument;
            continue;
        }
        const wchar_t* value = nullptr;
        if (equals != std::wstring::npos) {
            // Refuses a value joined to an option that takes none, where dropping it silently
            // would hide a mistake.
            if (!name->takesValue) {
                *error = optionPart + L" takes no value";
                return false;
            }
            // Points into argv itself, just past the equals sign, so it stays valid after
            // `argument` is gone.
            value = argv[i] + equals + 1;
        } else if (name->takesValue && i + 1 < argc) {
            // Takes the next argument whatever it looks like and skips it in the loop: "--volume
            // -5" passes on "-5", which the number parser refuses. At the end of the line the
            // value stays null and ApplyOption reports it.
            value = argv[++i];
        }
        if (!ApplyOption(optionPart, value, options, error)) {
            return false;
        }
    }
    // Asking for help removes the need for a file. An empty argument counts as no file.
    if (!options->help && options->file.empty()) {
        *error = L"no file given";
        return false;
    }
    // The combinations are checked after the loop, so the order in which the options were given
    // does not matter.
    if (options->infoOnly && !options->wavPath.empty()) {
        *error = L"--info and --wav cannot be combined";
        return false;
    }
    if (options->song != 0 && options->allSongs) {
        *error = L"--subsong and --all-songs cannot be combined";
        return false;
    }
    return true;
}

// Needs an exact match, including case and dashes; abbreviations are not accepted. Null means that
// the argument is not an option.
const PlayerOptionName* FindPlayerOption(const std::wstring& argument)
{
    for (const PlayerOptionName& name : kPlayerOptionNames) {
        if (argument == name.option) {
            return &name;
        }
    }
    return nullptr;
}

// The ranges are inserted from the settings table, so wider limits also lengthen those lines. The
// option list and the exit codes are plain text and have to be kept in step with the tables and
// PlayerExit by hand.
std::wstring PlayerUsage(const std::wstring& commandName)
{
    // Every line fits an 80-column terminal, which wraps at the 80th.
    return L"usage: " + commandName +
           L" [options] [FILE]\n"
           L"Plays a tracker module (.it, .xm, .s3m, .mod) through DirectShow, with the\n"
           L"source filter registered for its extension. Other files are handed to\n"
           L"DirectShow's RenderFile (Media Foundation's source resolver with --mf), which\n"
           L"plays only what the system's own decoders can read.\n"
           L"  --wav OUT.wav    write the PCM to OUT.wav as fast as it renders, not played\n"
           L"  --info           print the title, duration, format, song message, settings\n"
           L"  --mf             through Media Foundation (tralmo_mf.dll), not DirectShow\n"
           L"  --subsong N      play the module's song N, from 1 (--info lists them)\n"
           L"  --all-songs      play every song of the module, one after another\n"
           L"                   (both through Media Foundation: the filter plays the first)\n"
           L"  --no-progress    do not draw the progress line\n"
           L"  --help           this text\n"
           L"The filter's settings for this run only (the stored ones stay as they are):\n"
           L"  --rate HZ        output rate, " +
           RangeText(&FilterSettings::SampleRate) +
           L" frames per second (SampleRate)\n"
           L"  --mono           one channel (Mono)\n"
           L"  --8bit           8-bit samples (8Bit)\n"
           L"  --quality 0|1|2  resampling: none, linear, cubic (ResamplingQuality)\n"
           L"  --voices N       mix at most N voices at once, " +
           RangeText(&FilterSettings::ItMaxToMix) +
           L" (ItMaxToMix)\n"
           L"  --volume PCT     gain in percent, " +
           RangeText(&FilterSettings::Volume) +
           L"; 100 is unity (Volume)\n"
           L"  --buffer FRAMES  frames per media sample, at least, " +
           RangeText(&FilterSettings::BufferSize) +
           L" (BufferSize)\n"
           L"  --loop           keep playing through the module's loops (LoopedPlayback)\n"
           L"  --quick          load without measuring the length (InitialRunthrough 0)\n"
           L"An option's value may also follow it as --rate=48000; -- ends the options.\n"
           L"Exit codes: 0 done, 1 usage, 2 no such file, 3 not playable,\n"
           L"            4 source filter not registered, 5 playback or file failure,\n"
           L"            130 interrupted (Ctrl+C).\n";
}
