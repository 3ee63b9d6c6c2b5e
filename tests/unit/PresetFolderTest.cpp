/*
 * Checks preset listing against a fixture-owned temporary home: the preset folder matches the
 * home's presets path, listing creates it when it is missing, only plain files of the asked kind
 * directly inside are returned in sorted order, and nothing is returned when the folder cannot be
 * made.
 */
#include <gtest/gtest.h>

#include "TemporaryHome.h"
#include "ui/lookandfeel/PresetFolder.h"

namespace
{
class PresetFolderTest : public ::testing::Test
{
protected:
    juce::File presets() const { return home.presets(); }

    // Names may include a subfolder, so the parent is created first; an ASSERT failure here leaves
    // only this helper, not the test.
    void makeFiles (std::initializer_list<const char*> names) const
    {
        for (auto* name : names)
        {
            auto file = presets().getChildFile (name);
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            ASSERT_TRUE (file.replaceWithText ("<x/>"));
        }
    }

    // Drops the paths so results compare, in order, against plain names.
    static juce::StringArray namesOf (const juce::Array<juce::File>& files)
    {
        juce::StringArray names;
        for (const auto& f : files)
            names.add (f.getFileName());
        return names;
    }

    TemporaryHome home;
};
} // namespace

TEST_F (PresetFolderTest, FolderLivesUnderTheUsersConfigFolder)
{
    EXPECT_EQ (getPresetFolder(), presets());
}

TEST_F (PresetFolderTest, MissingFolderIsCreatedAndListsNothing)
{
    ASSERT_FALSE (presets().exists());
    // Listing creates the missing folder even though it returns nothing.
    EXPECT_TRUE (listPresetFiles ("fqdelay").isEmpty());
    EXPECT_TRUE (presets().isDirectory());
}

TEST_F (PresetFolderTest, ListsOnlyItsKindDirectlyInsideSortedCaseSensitively)
{
    // Decoys: other kinds, a nested file, a text file and a file named just the kind.
    makeFiles ({"dub echo.fqdelay", "Attic.fqdelay", "big room.fqverb", "Low Wail.fqsiren", "archive/old.fqdelay",
                "notes.txt", "Zed.fqdelay", "fqdelay"});
    // A directory with a matching extension must not be listed.
    ASSERT_TRUE (presets().getChildFile ("folder.fqdelay").createDirectory());

    // Capitals sort before small letters: code point order of the full path.
    EXPECT_EQ (namesOf (listPresetFiles ("fqdelay")),
               juce::StringArray ({"Attic.fqdelay", "Zed.fqdelay", "dub echo.fqdelay"}));
    EXPECT_EQ (namesOf (listPresetFiles ("fqverb")), juce::StringArray ({"big room.fqverb"}));
    EXPECT_EQ (namesOf (listPresetFiles ("fqsiren")), juce::StringArray ({"Low Wail.fqsiren"}));
    // A leading dot in the kind gives the same result.
    EXPECT_EQ (namesOf (listPresetFiles (".fqsiren")), juce::StringArray ({"Low Wail.fqsiren"}));
}

TEST_F (PresetFolderTest, FolderThatCannotBeMadeListsNothing)
{
    // HOME is a plain file, so neither .config nor the preset folder can exist under it.
    const auto blocker = home.folder.getChildFile ("not-a-folder");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    TemporaryHome::setHome (blocker.getFullPathName());

    EXPECT_TRUE (listPresetFiles ("fqdelay").isEmpty());
}
