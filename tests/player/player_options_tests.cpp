// The player's option table, which scripts/play.sh reads to find FILE, and
// the parser it is built into agree: every option in it is understood, and
// exactly those in it that take a value take the argument after them.
#include "player_options.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

TEST(PlayerOptionTable, NamesEveryOptionTheParserTakesWithWhetherAValueFollows)
{
    ASSERT_GT(kPlayerOptionCount, 0u);
    for (std::size_t i = 0; i < kPlayerOptionCount; ++i) {
        const PlayerOptionName& name = kPlayerOptionNames[i];
        SCOPED_TRACE(Narrow(name.option));
        const wchar_t* argv[] = {L"tralmo_player", name.option, L"tune.it"};
        PlayerOptions options;
        std::wstring error;
        const bool parsed = ParsePlayerOptions(3, argv, &options, &error);

        EXPECT_EQ(error.rfind(L"unknown option", 0), std::wstring::npos) << Narrow(error);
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

} // namespace
