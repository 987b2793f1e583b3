/*
 * Turns the command line into a PlayerOptions in one pass from left to right, then checks the
 * combinations that no single argument can settle. The first problem stops the parse with a
 * message in `error`, and the caller adds the program's name and prints it.
 */
#include "player_options.h"

bool ParsePlayerOptions(int argc, const wchar_t* const* argv, PlayerOptions* options, std::wstring* error)
{
    *options = PlayerOptions();
    for (int i = 1; i < argc; ++i) {
        const std::wstring argument = argv[i];
        if (argument == L"--help" || argument == L"-h" || argument == L"/?") {
            // Does not end the loop: an unknown option after --help is still an error.
            options->help = true;
        } else if (argument == L"--info") {
            options->infoOnly = true;
        } else if (argument == L"--no-progress") {
            options->showProgress = false;
        } else if (argument == L"--wav") {
            if (i + 1 >= argc) {
                *error = L"--wav needs the name of the file to write";
                return false;
            }
            // Takes the next argument as it is, even one that starts with a dash, and steps over
            // it.
            options->wavPath = argv[++i];
        } else if (argument.size() > 1 && argument[0] == L'-') {
            *error = L"unknown option " + argument;
            return false;
        } else if (options->file.empty()) {
            // A lone "-" gets here as well, because an option needs more than one character.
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

// Returns a literal, so there is nothing to free. Options are spelled out by hand here and in the
// parser; keep both in step.
const wchar_t* PlayerUsage()
{
    return L"usage: tralmo_player [options] FILE\n"
           L"Plays a tracker module (.it, .xm, .s3m, .mod) through DirectShow, with the source\n"
           L"filter registered for its extension; other files go to DirectShow's own RenderFile.\n"
           L"  --wav OUT.wav   write the PCM to OUT.wav as fast as it renders, instead of playing\n"
           L"  --info          print the title, duration, format and song message, then stop\n"
           L"  --no-progress   do not draw the progress line\n"
           L"  --help          this text\n"
           L"Exit codes: 0 done, 1 usage, 2 file not found, 3 not playable,\n"
           L"            4 source filter not registered, 5 playback or file failure.\n";
}
