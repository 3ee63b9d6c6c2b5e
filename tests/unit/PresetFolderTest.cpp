#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "ui/lookandfeel/PresetFolder.h"

namespace
{
// Points HOME at a fresh temporary folder for the test's life, then restores it.
class PresetFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const char* home = std::getenv ("HOME"))
            savedHome = home;

        tempHome =
            juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("fenmarq-home", "");
        ASSERT_TRUE (tempHome.createDirectory());
        setHome (tempHome.getFullPathName());
    }

    void TearDown() override
    {
        if (savedHome.has_value())
            setenv ("HOME", savedHome->c_str(), 1);
        else
            unsetenv ("HOME");

        tempHome.deleteRecursively();
    }

    static void setHome (const juce::String& path) { setenv ("HOME", path.toRawUTF8(), 1); }

    juce::File presets() const { return tempHome.getChildFile (".config/Fenmarq/Presets"); }

    void makeFiles (std::initializer_list<const char*> names) const
    {
        for (auto* name : names)
        {
            auto file = presets().getChildFile (name);
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            ASSERT_TRUE (file.replaceWithText ("<x/>"));
        }
    }

    static juce::StringArray namesOf (const juce::Array<juce::File>& files)
    {
        juce::StringArray names;
        for (const auto& f : files)
            names.add (f.getFileName());
        return names;
    }

    std::optional<std::string> savedHome;
    juce::File tempHome;
};
} // namespace

TEST_F (PresetFolderTest, FolderLivesUnderTheUsersConfigFolder)
{
    EXPECT_EQ (getPresetFolder(), presets());
}

TEST_F (PresetFolderTest, MissingFolderIsCreatedAndListsNothing)
{
    ASSERT_FALSE (presets().exists());
    EXPECT_TRUE (listPresetFiles ("fqdelay").isEmpty());
    EXPECT_TRUE (presets().isDirectory());
}

TEST_F (PresetFolderTest, ListsOnlyItsKindDirectlyInsideSortedCaseSensitively)
{
    makeFiles ({"dub echo.fqdelay", "Attic.fqdelay", "big room.fqverb", "Low Wail.fqsiren", "archive/old.fqdelay",
                "notes.txt", "Zed.fqdelay", "fqdelay"});
    ASSERT_TRUE (presets().getChildFile ("folder.fqdelay").createDirectory());

    // Capitals sort before small letters: code point order of the full path.
    EXPECT_EQ (namesOf (listPresetFiles ("fqdelay")),
               juce::StringArray ({"Attic.fqdelay", "Zed.fqdelay", "dub echo.fqdelay"}));
    EXPECT_EQ (namesOf (listPresetFiles ("fqverb")), juce::StringArray ({"big room.fqverb"}));
    EXPECT_EQ (namesOf (listPresetFiles ("fqsiren")), juce::StringArray ({"Low Wail.fqsiren"}));
    EXPECT_EQ (namesOf (listPresetFiles (".fqsiren")), juce::StringArray ({"Low Wail.fqsiren"}));
}

TEST_F (PresetFolderTest, FolderThatCannotBeMadeListsNothing)
{
    // HOME is a plain file, so neither .config nor the preset folder can exist under it.
    const auto blocker = tempHome.getChildFile ("not-a-folder");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    setHome (blocker.getFullPathName());

    EXPECT_TRUE (listPresetFiles ("fqdelay").isEmpty());
}
