/*
 * Checks how COptionsDialog maps CSettings to the platform dialog's choices and back.
 * InitialChoices lists four fixed resolutions, selects the one equal to both defaultWindowSizeX
 * and defaultWindowSizeY, falls back to item 2 (1024x768) otherwise, and copies the check boxes
 * from the settings. Start writes a choice set back, storing 1024x768 for a selection outside
 * 0..3. DoModal returns false when the dialog has no settings.
 */
#include <gtest/gtest.h>

#include "runtime/OptionsDialog.h"
#include "runtime/Settings.h"

namespace
{

struct SizeCase
{
    uint32_t width;
    uint32_t height;
    int selection;
    const char* shown;
};

// gtest calls PrintTo to describe a parameter in failure output instead of dumping its bytes.
void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << c.width << " x " << c.height << " selects item " << c.selection;
}

class OptionsDialogSelection : public ::testing::TestWithParam<SizeCase>
{
};

TEST_P(OptionsDialogSelection, InitialSelectionFollowsTheExactSize)
{
    const SizeCase& size = GetParam();
    CSettings settings;
    settings.defaultWindowSizeX = size.width;
    settings.defaultWindowSizeY = size.height;
    const COptionsDialog dialog(&settings);

    const platform::OptionsDialogChoices choices = dialog.InitialChoices();
    // ASSERT_EQ stops the test on a wrong index, so at() below only looks up the index already
    // checked.
    ASSERT_EQ(choices.selection, size.selection);
    EXPECT_EQ(choices.resolutions.at(choices.selection), size.shown);
}

// A match needs both sizes: 1280x960 shares its width with item 3 and 640x600 mixes two items, yet
// both fall back to item 2, as do 1600x1200 and 0x0.
INSTANTIATE_TEST_SUITE_P(Sizes, OptionsDialogSelection,
                         ::testing::Values(SizeCase{640, 480, 0, "640\xD7" "480"},
                                           SizeCase{800, 600, 1, "800\xD7" "600"},
                                           SizeCase{1024, 768, 2, "1024\xD7" "768"},
                                           SizeCase{1280, 1024, 3, "1280\xD7" "1024"},
                                           SizeCase{1600, 1200, 2, "1024\xD7" "768"},
                                           SizeCase{1280, 960, 2, "1024\xD7" "768"},
                                           SizeCase{640, 600, 2, "1024\xD7" "768"},
                                           SizeCase{0, 0, 2, "1024\xD7" "768"}),
                         [](const ::testing::TestParamInfo<SizeCase>& info) {
                             // Names each case WIDTHxHEIGHT; the pairs are all distinct, so gtest
                             // gets unique test names.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST(OptionsDialog, ListsTheFourResolutionsWithTheMultiplicationSign)
{
    CSettings settings;
    const COptionsDialog dialog(&settings);
    const std::vector<std::string> expected = {"640\xD7" "480", "800\xD7" "600", "1024\xD7" "768",
                                               "1280\xD7" "1024"};
    EXPECT_EQ(dialog.InitialChoices().resolutions, expected);
}

TEST(OptionsDialog, CheckBoxesStartFromTheSettings)
{
    CSettings settings;
    settings.fullscreen = true;
    settings.music = false;
    settings.loop = true;
    settings.log = false;
    settings.forcePowerOfTwoTextures = true;
    const platform::OptionsDialogChoices choices = COptionsDialog(&settings).InitialChoices();
    EXPECT_TRUE(choices.fullscreen);
    EXPECT_FALSE(choices.music);
    EXPECT_TRUE(choices.loop);
    EXPECT_FALSE(choices.log);
    EXPECT_TRUE(choices.forcePowerOfTwoTextures);
}

TEST(OptionsDialog, StartUntouchedStoresTheShownSizeForAnUnlistedOne)
{
    for (const auto& [width, height] : {std::pair<uint32_t, uint32_t>{1600, 1200}, {1280, 960}})
    {
        CSettings settings;
        settings.defaultWindowSizeX = width;
        settings.defaultWindowSizeY = height;
        COptionsDialog dialog(&settings);
        // Starting with the untouched choices stores the size that was shown, so an unlisted size
        // becomes 1024x768.
        dialog.Start(dialog.InitialChoices());
        EXPECT_EQ(settings.defaultWindowSizeX, 1024u) << width << "x" << height;
        EXPECT_EQ(settings.defaultWindowSizeY, 768u) << width << "x" << height;
    }
}

TEST(OptionsDialog, StartWritesEveryControlBack)
{
    CSettings settings;
    COptionsDialog dialog(&settings);
    platform::OptionsDialogChoices choices = dialog.InitialChoices();
    // Selections 0 and 3 map back to 640x480 and 1280x1024, and every flag is written back in both
    // directions.
    choices.selection = 0;
    choices.fullscreen = true;
    choices.music = true;
    choices.loop = true;
    choices.log = true;
    choices.forcePowerOfTwoTextures = true;
    dialog.Start(choices);
    EXPECT_EQ(settings.defaultWindowSizeX, 640u);
    EXPECT_EQ(settings.defaultWindowSizeY, 480u);
    EXPECT_TRUE(settings.fullscreen && settings.music && settings.loop && settings.log
                && settings.forcePowerOfTwoTextures);

    choices.selection = 3;
    choices.fullscreen = choices.music = choices.loop = choices.log = choices.forcePowerOfTwoTextures = false;
    dialog.Start(choices);
    EXPECT_EQ(settings.defaultWindowSizeX, 1280u);
    EXPECT_EQ(settings.defaultWindowSizeY, 1024u);
    EXPECT_FALSE(settings.fullscreen || settings.music || settings.loop || settings.log
                 || settings.forcePowerOfTwoTextures);
}

TEST(OptionsDialog, StartWithoutASelectionStores1024x768)
{
    // -1, 4 and 99 lie outside the four items; each stores 1024x768 over the earlier 640x480.
    for (const int selection : {-1, 4, 99})
    {
        CSettings settings;
        settings.defaultWindowSizeX = 640;
        settings.defaultWindowSizeY = 480;
        COptionsDialog dialog(&settings);
        platform::OptionsDialogChoices choices = dialog.InitialChoices();
        choices.selection = selection;
        dialog.Start(choices);
        EXPECT_EQ(settings.defaultWindowSizeX, 1024u) << selection;
        EXPECT_EQ(settings.defaultWindowSizeY, 768u) << selection;
    }
}

TEST(OptionsDialog, WithoutSettingsDoModalQuits)
{
    // A default-constructed dialog has null settings, and DoModal then returns false.
    COptionsDialog dialog;
    EXPECT_EQ(dialog.settings, nullptr);
    EXPECT_FALSE(dialog.DoModal());
}

} // namespace
