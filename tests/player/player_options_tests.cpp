// The player's option table, which scripts/play.sh reads to find FILE, and
// the parser it is built into agree: every option in it is understood, and
// exactly those in it that take a value take the argument after them.
#include "player_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every wide character is cut down to one char, so only ASCII text comes through whole. The tests
// use the result only for traces and failure messages, never for a comparison.
std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

TEST(PlayerOptionTable, NamesEveryOptionTheParserTakesWithWhetherAValueFollows)
{
    // With an empty table the loop below would check nothing and the test would still pass.
    ASSERT_GT(kPlayerOptionCount, 0u);
    for (std::size_t i = 0; i < kPlayerOptionCount; ++i) {
        const PlayerOptionName& name = kPlayerOptionNames[i];
        SCOPED_TRACE(Narrow(name.option));
        // The same three words serve for every option: tune.it is the file after a plain option
        // and the value after one that takes a value.
        const wchar_t* argv[] = {L"tralmo_player", name.option, L"tune.it"};
        PlayerOptions options;
        std::wstring error;
        const bool parsed = ParsePlayerOptions(3, argv, &options, &error);

        // Searching backwards from position 0 can match only at the start, so npos means that the
        // message does not begin with these words.
        EXPECT_EQ(error.rfind(L"unknown option", 0), std::wstring::npos) << Narrow(error);
        // Whether parsing succeeds is left open here, since tune.it is no valid value for an
        // option that wants a number.
        if (name.takesValue) {
            EXPECT_NE(options.file, L"tune.it") << "the argument after it is its value";
        } else {
            EXPECT_TRUE(parsed) << Narrow(error);
            EXPECT_EQ(options.file, L"tune.it");
        }
    }
    EXPECT_EQ(FindPlayerOption(L"--loud"), nullptr);
    EXPECT_EQ(FindPlayerOption(L"tune.it"), nullptr);
}

// Command lines written as GNU tools take them, with what each comes to.
struct GnuCommandLine {
    std::vector<const wchar_t*> arguments; // after the program's name
    const wchar_t* file;                   // null: refused
    const wchar_t* wavPath;
    const wchar_t* error; // the message's start, when refused
};

TEST(PlayerCommandLine, TakesAValueAfterAnEqualsSignAndEndsTheOptionsAtTwoDashes)
{
    // A value begins after the first equals sign, so --wav=out=1.wav names out=1.wav. Only the
    // first -- ends the options: a second one counts as a file name, which makes a.it one file too
    // many.
    const GnuCommandLine cases[] = {
        {{L"--rate=48000", L"tune.it"}, L"tune.it", L"", nullptr},
        {{L"--wav=out=1.wav", L"tune.it"}, L"tune.it", L"out=1.wav", nullptr},
        {{L"--", L"--mono"}, L"--mono", L"", nullptr},
        {{L"--wav", L"out.wav", L"--", L"-x.it"}, L"-x.it", L"out.wav", nullptr},
        {{L"--", L"--", L"a.it"}, nullptr, nullptr, L"only one file"},
        {{L"--rate=", L"tune.it"}, nullptr, nullptr, L"--rate takes"},
        {{L"--rate=4800x", L"tune.it"}, nullptr, nullptr, L"--rate takes"},
        {{L"--wav=", L"tune.it"}, nullptr, nullptr, L"--wav needs"},
        {{L"--mono=1", L"tune.it"}, nullptr, nullptr, L"--mono takes no value"},
        {{L"--loud=3", L"tune.it"}, nullptr, nullptr, L"unknown option --loud"},
    };
    for (const GnuCommandLine& line : cases) {
        std::vector<const wchar_t*> argv = {L"tralmo_player"};
        argv.insert(argv.end(), line.arguments.begin(), line.arguments.end());
        // Both indexes rely on each case having at least two arguments.
        SCOPED_TRACE(Narrow(line.arguments[0]) + " " + Narrow(line.arguments[1]));
        PlayerOptions options;
        std::wstring error;
        const bool parsed = ParsePlayerOptions(static_cast<int>(argv.size()), argv.data(), &options, &error);
        if (line.file == nullptr) {
            EXPECT_FALSE(parsed);
            EXPECT_EQ(error.rfind(line.error, 0), 0u) << Narrow(error);
        } else {
            ASSERT_TRUE(parsed) << Narrow(error);
            EXPECT_EQ(options.file, line.file);
            EXPECT_EQ(options.wavPath, line.wavPath);
        }
    }
    const wchar_t* rate[] = {L"tralmo_player", L"--rate=48000", L"tune.it"};
    PlayerOptions options;
    std::wstring error;
    ASSERT_TRUE(ParsePlayerOptions(3, rate, &options, &error));
    // The vector must hold its one entry before the lines below index it.
    ASSERT_EQ(options.settingsForRun.size(), 1u);
    EXPECT_STREQ(options.settingsForRun[0].valueName, "SampleRate");
    EXPECT_EQ(options.settingsForRun[0].value, 48000);
}

TEST(PlayerUsage, FitsAnEightyColumnTerminalWithoutWrapping)
{
    const std::wstring usage = PlayerUsage(L"scripts/play.sh");
    std::size_t lineStart = 0;
    while (lineStart < usage.size()) {
        const std::size_t lineEnd = usage.find(L'\n', lineStart);
        // This has to stop the test: npos + 1 wraps round to 0, and the loop would start over for
        // ever.
        ASSERT_NE(lineEnd, std::wstring::npos) << "the text ends with a line break";
        const std::wstring line = usage.substr(lineStart, lineEnd - lineStart);
        // The limit is one less than eighty because some terminals wrap as soon as the last column
        // is filled.
        EXPECT_LE(line.size(), 79u) << Narrow(line);
        lineStart = lineEnd + 1;
    }
}

} // namespace
