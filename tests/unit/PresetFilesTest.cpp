// The preset files of the three panels (echo, reverb, siren): what is written, what each way
// of loading applies, hostile files, the menus, deleting, and where typed names may land.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "DesktopWindows.h"
#include "FakePresetDialogs.h"
#include "PresetPanels.h"
#include "TemporaryHome.h"
#include "engine/session/SafeXmlDocument.h"
#include "ui/lookandfeel/DesktopPresetDialogs.h"
#include "ui/lookandfeel/PresetMenuIds.h"

#if !JUCE_WINDOWS
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace testing_support;

namespace
{
// Each test gets, in declaration order, the GUI, a temporary home, a panel of the parameter's kind
// and a fake dialog record. The record captures that panel's notices, questions and chooser calls.
// The dialogs are built from `panel->library()`, so they must stay declared after the panel.
struct PresetFilesTest : ::testing::TestWithParam<PresetKind>
{
    juce::ScopedJuceInitialiser_GUI gui;
    TemporaryHome home;
    std::unique_ptr<PresetPanel> panel = makePresetPanel (GetParam());
    std::shared_ptr<FakePresetDialogs::Record> dialogs = fakeDialogsFor (panel->library());

    // Every preset the tests write or expect lives in the temporary home's preset folder.
    juce::File folder() const { return home.presets(); }

    // Creates the folder if needed and writes 8-bit text with CRLF line ends and no byte-order
    // mark.
    juce::File writeFile (const juce::String& name, const juce::String& text) const
    {
        folder().createDirectory();
        auto file = folder().getChildFile (name);
        file.replaceWithText (text, false, false, "\r\n");
        return file;
    }

    // Writes the bytes exactly as given, for files no text encoding could produce.
    juce::File writeBytes (const juce::String& name, const void* data, size_t size) const
    {
        folder().createDirectory();
        auto file = folder().getChildFile (name);
        file.replaceWithData (data, size);
        return file;
    }

    // Appends the panel kind's own extension, so callers pass bare names as the screen would show
    // them.
    juce::String fileName (const juce::String& name) const { return name + "." + panel->kind().extension; }

    /** A preset document of this kind with the given attribute values. */
    juce::String document (const std::function<juce::String (const PresetField&)>& valueOf) const
    {
        // One attribute per field, in the field table's order. `toString` writes the declaration
        // too, which is why the byte-order-mark test cuts the text after the first "?>".
        juce::XmlElement e (panel->kind().rootTag);

        for (const auto& f : panel->fields())
            e.setAttribute (f.name, valueOf (f));

        return e.toString();
    }

    // A bare root element: every attribute is missing.
    juce::String emptyDocument() const { return "<" + juce::String (panel->kind().rootTag) + "/>"; }

    // Every field holds its distinct value, which differs from its default, so a change to any one
    // field is visible after a load.
    juce::String distinctDocument() const
    {
        return document ([] (const PresetField& f) { return juce::String (f.distinct); });
    }

    // Goes through the load chooser, as LOAD does; the fake dialogs answer it with `file`.
    void loadWithChooser (const juce::File& file)
    {
        panel->library().showLoadChooser();
        choose (*dialogs, file);
    }

    // Selects the menu's load item for the file's place in the current listing. The ASSERT returns
    // only from this helper, so a missing file fails the test without stopping the caller.
    void loadFromMenu (const juce::File& file)
    {
        const auto files = panel->library().listFiles();
        const int index = files.indexOf (file);
        ASSERT_GE (index, 0);
        panel->menuResult (PresetMenuIds::loadItem (index), files);
    }

    // The typed name is resolved in the preset folder, so "../x" names a path beside it.
    void saveWithChooser (const juce::String& typedName)
    {
        panel->library().showSaveChooser();
        choose (*dialogs, folder().getChildFile (typedName));
    }

    // A missing attribute becomes NaN, which fails any later `expectNear`, so a dropped attribute
    // cannot pass unnoticed.
    std::map<juce::String, double> valuesOf (const juce::XmlElement& e) const
    {
        std::map<juce::String, double> values;

        for (const auto& f : panel->fields())
            values[f.name] = e.getDoubleAttribute (f.name, std::nan (""));

        return values;
    }

    // Reads the panel's live settings, not a file.
    std::map<juce::String, double> currentValues() { return valuesOf (*panel->settings()); }
};

// Gives each instantiated test a readable suffix: delay, reverb or siren.
std::string kindName (const ::testing::TestParamInfo<PresetKind>& info)
{
    return nameOf (info.param);
}

const auto allKinds = ::testing::Values (PresetKind::delay, PresetKind::reverb, PresetKind::siren);

// A field counts as a flag when its default is 0 or 1, its distinct value is the other one and its
// maximum is 1. "enabled" (1, distinct 0, max 1) is a flag; "mix" (1, distinct 0.55) is not.
bool isFlag (const PresetField& f)
{
    return (f.fallback == 0.0 || f.fallback == 1.0) && f.distinct == 1.0 - f.fallback && f.maximum == 1.0;
}

// The tolerance is relative above 1: 1e-5 for 0.31, but 0.2 for 20000. Values round-trip through
// single precision, as "0.3100000023841858" in the byte-for-byte test shows.
void expectNear (double expected, double actual, const juce::String& what)
{
    EXPECT_NEAR (expected, actual, 1.0e-5 * std::max (1.0, std::abs (expected))) << what;
}
} // namespace

// Runs every `TEST_P` below once for each of the three kinds.
INSTANTIATE_TEST_SUITE_P (Kinds, PresetFilesTest, allKinds, kindName);

//==============================================================================
TEST_P (PresetFilesTest, SaveThenLoadGivesBackEveryAttribute)
{
    // The chooser loads every attribute, and a valid file must raise no notice.
    loadWithChooser (writeFile (fileName ("distinct"), distinctDocument()));
    ASSERT_TRUE (dialogs->notices.isEmpty()) << dialogs->notices.joinIntoString ("\n");

    const auto loaded = currentValues();
    for (const auto& f : panel->fields())
        expectNear (f.distinct, loaded.at (f.name), f.name);

    // Saves the current settings, the distinct values just loaded, under a new name.
    saveWithChooser ("again");
    const auto saved = folder().getChildFile (fileName ("again"));
    ASSERT_TRUE (saved.existsAsFile());

    // A fresh panel loading the saved file holds what the first one saved.
    auto second = makePresetPanel (GetParam());
    auto secondDialogs = fakeDialogsFor (second->library());
    second->library().loadChosenFile (saved);
    EXPECT_EQ (second->settings()->toString(), panel->settings()->toString());
    EXPECT_TRUE (secondDialogs->notices.isEmpty());
}

TEST_P (PresetFilesTest, LoadAppliesEveryAttributeAndTheMenuItsOwnSet)
{
    // The chooser applies every attribute; the menu's quick load only its own (all of them for
    // the siren, whose two ways of loading sound the same).
    const auto file = writeFile (fileName ("distinct"), distinctDocument());

    // Each path uses a fresh panel, so one load's values cannot leak into the other's check.
    for (const bool fromMenu : {false, true})
    {
        auto fresh = makePresetPanel (GetParam());
        auto freshDialogs = fakeDialogsFor (fresh->library());
        const auto before = valuesOf (*fresh->settings());

        // The menu path gets a one-file listing, so load item 0 is this file.
        if (fromMenu)
            fresh->menuResult (PresetMenuIds::loadItem (0), {file});
        else
            fresh->library().loadChosenFile (file);

        const auto after = valuesOf (*fresh->settings());

        for (const auto& f : fresh->fields())
        {
            // A menu load leaves a field that is not quick at the value the fresh panel had
            // before.
            const bool applies = !fromMenu || f.quick;
            expectNear (applies ? f.distinct : before.at (f.name), after.at (f.name),
                        juce::String (f.name) + (fromMenu ? " from the menu" : " from LOAD"));
        }

        // Both paths name the loaded file on the screen, without its extension.
        EXPECT_EQ (fresh->screen().getButtonText(), "distinct");
    }
}

TEST_P (PresetFilesTest, MissingAttributesTakeTheirDefaults)
{
    // Loading distinct values first makes every default visible as a change.
    loadWithChooser (writeFile (fileName ("distinct"), distinctDocument()));
    const auto before = currentValues();

    // Every attribute is missing here. The one NaN-default field (the siren's "mode") keeps the
    // value loaded just before, and derived fields are skipped because the engine may reset them.
    loadWithChooser (writeFile (fileName ("empty"), emptyDocument()));
    const auto after = currentValues();

    for (const auto& f : panel->fields())
        if (!f.derived)
            expectNear (std::isnan (f.fallback) ? before.at (f.name) : f.fallback, after.at (f.name), f.name);
}

// Sets every attribute that is not a flag to ±1 000 000, which must clamp to the field's minimum
// or maximum. Flags get their default, since they read any text as on or off.
TEST_P (PresetFilesTest, EveryValueIsClampedToItsControlsRange)
{
    // Flags keep their defaults here: they read any text as on or off.
    for (const char* extreme : {"-1000000", "1000000"})
    {
        loadWithChooser (
            writeFile (fileName ("extreme"),
                       document ([extreme] (const PresetField& f)
                                 { return isFlag (f) ? juce::String (f.fallback) : juce::String (extreme); })));
        const auto after = currentValues();

        for (const auto& f : panel->fields())
            if (!isFlag (f) && !f.derived)
                expectNear (extreme[0] == '-' ? f.minimum : f.maximum, after.at (f.name),
                            juce::String (f.name) + " at " + extreme);
    }
}

// Each non-finite spelling, written into every attribute, must act as if the attribute were
// missing. Fields fall back to their defaults, and the NaN-default field keeps the distinct value
// just loaded.
TEST_P (PresetFilesTest, ValuesThatAreNotFiniteCountAsMissing)
{
    for (const char* value : {"nan", "inf", "-inf", "1e999", "-1e999", "NaN"})
    {
        loadWithChooser (writeFile (fileName ("distinct"), distinctDocument()));
        loadWithChooser (writeFile (fileName ("broken"), document ([value] (const PresetField&) { return value; })));
        const auto after = currentValues();

        for (const auto& f : panel->fields())
            if (!f.derived)
                expectNear (std::isnan (f.fallback) ? f.distinct : f.fallback, after.at (f.name),
                            juce::String (f.name) + " = " + value);
    }

    // Non-finite values are treated as missing, not refused, so no load raises a notice.
    EXPECT_TRUE (dialogs->notices.isEmpty());
}

//==============================================================================
namespace
{
// Each case has a description and a builder for its bytes. The builder receives the kind's root
// tag and a valid document's text, so one table serves all three kinds.
struct HostileFile
{
    const char* what;
    std::function<juce::MemoryBlock (const juce::String& rootTag, const juce::String& validText)> bytes;
};

// The UTF-8 bytes without a terminating zero.
juce::MemoryBlock textBlock (const juce::String& text)
{
    return {text.toRawUTF8(), text.getNumBytesAsUTF8()};
}

// Keeps `fraction` of the bytes but never fewer than one, so a cut file is never empty; the empty
// file has its own case. At 300 bytes, 0.33 keeps 99.
juce::MemoryBlock truncated (const juce::String& validText, double fraction)
{
    const auto length = (size_t) ((double) validText.getNumBytesAsUTF8() * fraction);
    return {validText.toRawUTF8(), std::max<size_t> (length, 1)};
}

const std::vector<HostileFile> hostileFiles{
    {"empty", [] (const juce::String&, const juce::String&) { return juce::MemoryBlock(); }},
    {"cut after 10 bytes",
     [] (const juce::String&, const juce::String& t) { return juce::MemoryBlock (t.toRawUTF8(), 10); }},
    {"cut at a third", [] (const juce::String&, const juce::String& t) { return truncated (t, 0.33); }},
    {"cut at two thirds", [] (const juce::String&, const juce::String& t) { return truncated (t, 0.66); }},
    {"cut before the last byte", [] (const juce::String&, const juce::String& t)
     { return juce::MemoryBlock (t.toRawUTF8(), t.getNumBytesAsUTF8() - 3); }},
    {"binary garbage",
     [] (const juce::String&, const juce::String&)
     {
         // A fixed seed gives the same 4096 bytes on every run, so a failure can be repeated.
         std::mt19937 random (7);
         juce::MemoryBlock block (4096);
         for (size_t i = 0; i < block.getSize(); ++i)
             block[i] = (char) (random() & 0xff);
         return block;
     }},
    {"another root element",
     [] (const juce::String&, const juce::String&) { return textBlock ("<KlaxtorSession pitch=\"100\"/>"); }},
    {"text after a processing instruction inside the root (the parser never finishes)",
     [] (const juce::String& root, const juce::String&) { return textBlock ("<" + root + "><?p?> x</" + root + ">"); }},
    {"two hundred thousand different names",
     [] (const juce::String& root, const juce::String&)
     {
         // Adding 0x100000 to i makes every name a distinct six-digit hex string, so the parser
         // must keep 200 000 separate attributes.
         juce::MemoryOutputStream out;
         out << "<" << root;
         // Counts i down from 199 999 to 0.
         for (int i = 200000; --i >= 0;)
             out << " n" << juce::String::toHexString (i + 0x100000) << "=\"\"";
         out << "/>";
         return out.getMemoryBlock();
     }},
    {"the root's name in small letters",
     [] (const juce::String& root, const juce::String& t) { return textBlock (t.replace (root, root.toLowerCase())); }},
    {"deep nesting",
     [] (const juce::String& root, const juce::String&)
     {
         // 5000 nested elements inside a root that is otherwise valid.
         return textBlock ("<" + root + ">" + juce::String::repeatedString ("<a>", 5000) +
                           juce::String::repeatedString ("</a>", 5000) + "</" + root + ">");
     }},
    {"type declaration",
     [] (const juce::String& root, const juce::String&)
     {
         // A document type with an internal entity declaration, which the one attribute then uses.
         return textBlock ("<?xml version=\"1.0\"?><!DOCTYPE " + root + " [<!ENTITY a \"&#x31;\">]><" + root +
                           " pitch=\"&a;\"/>");
     }},
    {"10 MB", [] (const juce::String& root, const juce::String&)
     { return textBlock ("<" + root + " pitch=\"" + juce::String::repeatedString ("1", 10 * 1024 * 1024) + "\"/>"); }},
    // The framework takes these names whole, then stops a debug build on them.
    {"an attribute name that begins with a digit",
     [] (const juce::String& root, const juce::String&) { return textBlock ("<" + root + " 0a=\"1\"/>"); }},
    {"an element name that begins with a digit",
     [] (const juce::String& root, const juce::String&) { return textBlock ("<" + root + "><0a/></" + root + ">"); }},
    {"an attribute name that begins with a dot",
     [] (const juce::String&, const juce::String& t) { return textBlock (t.replace ("/>", " .a=\"1\"/>")); }},
    {"an element name that begins with a dash", [] (const juce::String& root, const juce::String&)
     { return textBlock ("<" + root + "><-a></-a></" + root + ">"); }},
    {"an attribute name that runs into a letter beyond ASCII", [] (const juce::String& root, const juce::String&)
     { return textBlock ("<" + root + juce::String (juce::CharPointer_UTF8 (" a\xc2\xb5=\"1\"/>"))); }},
    {"invalid UTF-8",
     [] (const juce::String& root, const juce::String&)
     {
         // 0xff and 0xfe never occur in UTF-8, and 0x80 is a continuation byte with no lead byte.
         juce::MemoryOutputStream out;
         out << "<" << root << " note=\"";
         for (const int byte : {0xff, 0xfe, 0x80})
             out.writeByte ((char) byte);
         out << "\"/>";
         return out.getMemoryBlock();
     }},
};
} // namespace

// Each hostile file is tried through both LOAD and the menu, after a valid load has set distinct
// values. The settings text and the shown name must stay exactly as they were. Each attempt must
// raise exactly one notice, and that notice must name the file in quotes.
TEST_P (PresetFilesTest, HostileFilesAreRefusedWithAMessageAndChangeNothing)
{
    loadWithChooser (writeFile (fileName ("distinct"), distinctDocument()));
    const auto settingsBefore = panel->settings()->toString();
    const auto shownBefore = panel->screen().getButtonText();
    const auto validText = distinctDocument();
    const juce::String root (panel->kind().rootTag);

    for (const auto& hostile : hostileFiles)
    {
        const auto bytes = hostile.bytes (root, validText);

        for (const bool fromMenu : {false, true})
        {
            // The file is written afresh under the same name before each attempt.
            const auto file = writeBytes (fileName ("hostile"), bytes.getData(), bytes.getSize());
            // Cleared so that each attempt is checked for exactly one notice of its own.
            dialogs->notices.clear();

            if (fromMenu)
                panel->menuResult (PresetMenuIds::loadItem (0), {file});
            else
                loadWithChooser (file);

            const auto where = juce::String (hostile.what) + (fromMenu ? " from the menu" : " from LOAD");
            EXPECT_EQ (panel->settings()->toString(), settingsBefore) << where;
            EXPECT_EQ (panel->screen().getButtonText(), shownBefore) << where;
            ASSERT_EQ (dialogs->notices.size(), 1) << where;
            EXPECT_TRUE (dialogs->notices[0].contains ("\"hostile\"")) << where << ": " << dialogs->notices[0];
        }
    }
}

#if !JUCE_WINDOWS
// Sets up a pipe, a link to a device, a link to itself and a link to a real preset. The listing
// must hold only "linked" and "real". Each of the other three must be refused through the chooser
// with a "could not be read." notice, leaving settings and screen unchanged. Finally, the menu's
// first item loads the link to the real preset with no notice.
TEST_P (PresetFilesTest, EntriesThatAreNotPlainFilesAreNeitherListedNorOpened)
{
    // Whatever its name says, a pipe nobody writes to would hold the reader at its opening for
    // ever, a device may never end and a link may lead nowhere; a link to a preset is one.
    loadWithChooser (writeFile (fileName ("real"), distinctDocument()));
    const auto settingsBefore = panel->settings()->toString();
    const auto shownBefore = panel->screen().getButtonText();
    const auto entry = [this] (const char* name) { return folder().getChildFile (fileName (name)); };

    // Permission 0600 gives only the owner read and write access to the pipe.
    ASSERT_EQ (::mkfifo (entry ("pipe").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (::symlink ("/dev/zero", entry ("device").getFullPathName().toRawUTF8()), 0);
    // The link's target is its own path, so following it never reaches a file.
    ASSERT_EQ (::symlink (entry ("loop").getFullPathName().toRawUTF8(), entry ("loop").getFullPathName().toRawUTF8()),
               0);
    ASSERT_EQ (::symlink (entry ("real").getFullPathName().toRawUTF8(), entry ("linked").getFullPathName().toRawUTF8()),
               0);

    // Checked before anything is opened: on a reader that waits on the pipe, the test stops here.
    juce::StringArray listed;
    for (const auto& file : panel->library().listFiles())
        listed.add (PresetFile::nameOf (file));
    // Only the link to a real file is listed, alongside the file itself.
    ASSERT_EQ (listed.joinIntoString (" ").toStdString(), "linked real");

    for (const auto* name : {"pipe", "device", "loop"})
    {
        dialogs->notices.clear();
        loadWithChooser (entry (name));

        EXPECT_EQ (panel->settings()->toString(), settingsBefore) << name;
        EXPECT_EQ (panel->screen().getButtonText(), shownBefore) << name;
        ASSERT_EQ (dialogs->notices.size(), 1) << name;
        EXPECT_TRUE (dialogs->notices[0].endsWith ("\"" + juce::String (name) + "\" could not be read."))
            << dialogs->notices[0];
    }

    dialogs->notices.clear();
    // "linked" sorts first in the listing, so load item 0 opens it through the link.
    panel->menuResult (PresetMenuIds::loadItem (0), panel->library().listFiles());
    EXPECT_TRUE (dialogs->notices.isEmpty()) << dialogs->notices.joinIntoString ("\n");
    EXPECT_EQ (panel->screen().getButtonText(), "linked");
}
#endif

TEST_P (PresetFilesTest, AHandEditedFileWithCommentsAndAByteOrderMarkLoads)
{
    // The UTF-8 byte-order mark, followed by a declaration, a comment and CRLF line ends, as an
    // editor might save them.
    juce::MemoryOutputStream text;
    for (const int byte : {0xef, 0xbb, 0xbf})
        text.writeByte ((char) byte);
    text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- tweaked by hand -->\r\n"
         << distinctDocument().fromFirstOccurrenceOf ("?>", false, false);
    loadWithChooser (writeBytes (fileName ("edited"), text.getData(), text.getDataSize()));

    EXPECT_TRUE (dialogs->notices.isEmpty()) << dialogs->notices.joinIntoString ("\n");
    for (const auto& f : panel->fields())
        expectNear (f.distinct, currentValues().at (f.name), f.name);
}

//==============================================================================
TEST_P (PresetFilesTest, MenuOffersSaveLoadInitFactorySoundsAndTheSavedFiles)
{
    // Writes two presets and one file with another extension; only the two presets may be listed.
    writeFile (fileName ("b dub"), emptyDocument());
    writeFile (fileName ("A wash"), emptyDocument());
    writeFile ("other.txt", emptyDocument());

    const auto files = panel->library().listFiles();
    ASSERT_EQ (files.size(), 2);
    // The top level is flattened to text: "-" for a separator, "[text]" for a header, "text >" for
    // a submenu and "id text" for an item.
    const auto menu = panel->library().createMenu (panel->factoryMenu(), files);

    juce::StringArray top;
    const juce::PopupMenu *factory = nullptr, *deletes = nullptr;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSeparator)
            top.add ("-");
        else if (item.isSectionHeader)
            top.add ("[" + item.text + "]");
        else if (item.subMenu != nullptr)
            top.add (item.text + " >");
        else
            top.add (juce::String (item.itemID) + " " + item.text);

        if (item.text == "Factory Presets")
            factory = item.subMenu.get();
        if (item.text == "Delete Preset")
            deletes = item.subMenu.get();
    }

    // Save, Load and INIT take ids 1, 2 and 3, and the saved files appear in listing order with
    // their load ids.
    EXPECT_EQ (top.joinIntoString ("|"),
               "1 Save Preset...|2 Load Preset...|-|3 Reset to Default (INIT)|-|Factory Presets >|-|"
               "[Saved Presets]|" +
                   juce::String (PresetMenuIds::loadItem (0)) + " A wash|" +
                   juce::String (PresetMenuIds::loadItem (1)) + " b dub|-|Delete Preset >");

    ASSERT_NE (factory, nullptr);
    int row = 0;
    // Factory rows must have consecutive ids starting at `firstFactoryItem`, one per row.
    for (juce::PopupMenu::MenuItemIterator it (*factory); it.next(); ++row)
        EXPECT_EQ (it.getItem().itemID, panel->firstFactoryItem() + row);
    EXPECT_EQ (row, panel->numFactoryRows());

    ASSERT_NE (deletes, nullptr);
    juce::StringArray deleteItems;
    // Each delete item pairs the file's delete id with the same name and order as its load item.
    for (juce::PopupMenu::MenuItemIterator it (*deletes); it.next();)
        deleteItems.add (juce::String (it.getItem().itemID) + " " + it.getItem().text);
    juce::StringArray expectedDeletes;
    expectedDeletes.add (juce::String (PresetMenuIds::deleteItem (0)) + " A wash");
    expectedDeletes.add (juce::String (PresetMenuIds::deleteItem (1)) + " b dub");
    EXPECT_EQ (deleteItems, expectedDeletes);
}

TEST_P (PresetFilesTest, MenuWithoutFilesEndsAfterTheFactorySounds)
{
    // With no files there is neither a saved-presets section nor a Delete submenu.
    const auto menu = panel->library().createMenu (panel->factoryMenu(), panel->library().listFiles());
    juce::String last;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        last = it.getItem().text;
    EXPECT_EQ (last, "Factory Presets");
}

TEST_P (PresetFilesTest, HundredsOfFilesNeverRunIntoAnotherRange)
{
    // Read literally, the echo's delete ids reach its factory rows past 200 files and the siren's
    // past 300; here every range keeps to itself however many files there are.
    constexpr int numFiles = 1200;
    // Padding to four digits makes the names p0000..p1199 sort in number order, so index 1199 is
    // "p1199".
    for (int i = 0; i < numFiles; ++i)
        writeFile (fileName ("p" + juce::String (i).paddedLeft ('0', 4)), emptyDocument());

    const auto files = panel->library().listFiles();
    ASSERT_EQ (files.size(), numFiles);

    std::set<int> ids;
    // Walks submenus recursively. Items with id 0 (separators and headers) are skipped, and each
    // other id must be new.
    std::function<void (const juce::PopupMenu&)> collect = [&] (const juce::PopupMenu& m)
    {
        for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
        {
            if (it.getItem().subMenu != nullptr)
                collect (*it.getItem().subMenu);
            else if (it.getItem().itemID != 0)
            {
                EXPECT_TRUE (ids.insert (it.getItem().itemID).second) << it.getItem().itemID;
            }
        }
    };
    collect (panel->library().createMenu (panel->factoryMenu(), files));
    // Three fixed items, the factory rows, and one load and one delete item per file: 2400 file
    // items for 1200 files.
    EXPECT_EQ ((int) ids.size(), 3 + panel->numFactoryRows() + 2 * numFiles);

    // The last factory row applies a factory sound, not a file.
    panel->menuResult (panel->firstFactoryItem() + panel->numFactoryRows() - 1, files);
    EXPECT_TRUE (dialogs->notices.isEmpty());
    EXPECT_EQ (dialogs->questionsAsked, 0);

    // The last load item loads the last file.
    panel->menuResult (PresetMenuIds::loadItem (numFiles - 1), files);
    EXPECT_EQ (panel->screen().getButtonText(), "p1199");

    // The last delete item asks about the last file and deletes only it.
    panel->menuResult (PresetMenuIds::deleteItem (numFiles - 1), files);
    ASSERT_EQ (dialogs->questionsAsked, 1);
    EXPECT_EQ (dialogs->question.message, "Delete \"p1199\"?");
    confirm (*dialogs);
    EXPECT_FALSE (files.getLast().exists());
    EXPECT_EQ (panel->library().listFiles().size(), numFiles - 1);

    // Past the last item of either range: nothing.
    panel->menuResult (PresetMenuIds::loadItem (numFiles), files);
    panel->menuResult (PresetMenuIds::deleteItem (numFiles), files);
    EXPECT_EQ (dialogs->questionsAsked, 1);
    EXPECT_EQ (panel->library().listFiles().size(), numFiles - 1);
}

TEST_P (PresetFilesTest, DeleteRemovesExactlyTheChosenFileAfterItsConfirmation)
{
    // Three files so that the deleted middle one has a neighbour on each side.
    const auto a = writeFile (fileName ("a"), emptyDocument());
    const auto b = writeFile (fileName ("b"), emptyDocument());
    const auto c = writeFile (fileName ("c"), emptyDocument());
    const auto files = panel->library().listFiles();
    const auto shownBefore = panel->screen().getButtonText();
    const auto settingsBefore = panel->settings()->toString();

    // Choosing delete only asks the question; the file stays until the answer comes.
    panel->menuResult (PresetMenuIds::deleteItem (1), files);
    ASSERT_EQ (dialogs->questionsAsked, 1);
    EXPECT_EQ (dialogs->question.title, "Delete Preset");
    EXPECT_EQ (dialogs->question.message, "Delete \"b\"?");
    EXPECT_EQ (dialogs->question.confirmText, "Delete");
    EXPECT_TRUE (b.existsAsFile()); // nothing before the answer

    // Cancelled: the question goes unanswered and the file stays.
    dialogs->pendingConfirm = nullptr;
    EXPECT_TRUE (b.existsAsFile());

    panel->menuResult (PresetMenuIds::deleteItem (1), files);
    // Confirming removes only "b", and neither the screen name nor the settings change.
    confirm (*dialogs);
    EXPECT_TRUE (a.existsAsFile());
    EXPECT_FALSE (b.exists());
    EXPECT_TRUE (c.existsAsFile());
    EXPECT_EQ (panel->screen().getButtonText(), shownBefore);
    EXPECT_EQ (panel->settings()->toString(), settingsBefore);

    // A file already gone: nothing to see.
    panel->menuResult (PresetMenuIds::deleteItem (1), files);
    confirm (*dialogs);
    EXPECT_TRUE (a.existsAsFile() && c.existsAsFile());
}

// Deleting the file whose name the screen shows takes the name off the screen (the sound stays);
// deleting another file, or the shown one after the screen moved on to a factory sound's name,
// leaves the screen as it is.
TEST_P (PresetFilesTest, DeletingTheShownFileTakesItsNameOffTheScreen)
{
    // Lists the folder again each time, so the index fits its current contents.
    const auto deleteFromMenu = [this] (const juce::File& file)
    {
        const auto files = panel->library().listFiles();
        ASSERT_GE (files.indexOf (file), 0);
        panel->menuResult (PresetMenuIds::deleteItem (files.indexOf (file)), files);
        confirm (*dialogs);
        EXPECT_FALSE (file.exists());
    };

    // The shown name must clear the same way whether the file was loaded through LOAD or the menu.
    for (const bool fromMenu : {false, true})
    {
        SCOPED_TRACE (fromMenu ? "loaded from the menu" : "loaded with LOAD");
        const auto shown = writeFile (fileName ("Night dub"), distinctDocument());
        const auto other = writeFile (fileName ("Other"), emptyDocument());

        if (fromMenu)
            loadFromMenu (shown);
        else
            loadWithChooser (shown);

        ASSERT_EQ (panel->screen().getButtonText(), "Night dub");
        const auto sound = panel->settings()->toString();

        // Deleting another file leaves the shown name in place.
        deleteFromMenu (other);
        EXPECT_EQ (panel->screen().getButtonText(), "Night dub");

        deleteFromMenu (shown);
        // "PRESET" is the screen's text when no name is shown; the loaded sound stays.
        EXPECT_EQ (panel->screen().getButtonText(), "PRESET");
        EXPECT_EQ (panel->settings()->toString(), sound);
    }

    // Loaded, then a factory sound chosen: the screen shows the factory sound's name, and keeps it.
    const auto shown = writeFile (fileName ("Night dub"), distinctDocument());
    loadWithChooser (shown);
    // After a factory sound replaces the name, deleting the once-shown file must leave the factory
    // name.
    panel->menuResult (panel->firstFactoryItem() + 1, panel->library().listFiles());
    const auto afterFactory = panel->screen().getButtonText();
    EXPECT_NE (afterFactory, "Night dub");
    deleteFromMenu (shown);
    EXPECT_EQ (panel->screen().getButtonText(), afterFactory);
}

// Each factory sound chosen from the menu is named on the screen, in place of whatever the
// screen named before (a loaded file, the sound chosen before, nothing after INIT).
TEST_P (PresetFilesTest, FactoryMenuItemsNameTheSoundChosen)
{
    std::vector<std::pair<int, juce::String>> items;
    const auto factoryMenu = panel->factoryMenu();
    // Collects each factory row's id and text to check the name shown after choosing it.
    for (juce::PopupMenu::MenuItemIterator it (factoryMenu); it.next();)
        items.emplace_back (it.getItem().itemID, it.getItem().text);
    ASSERT_EQ ((int) items.size(), panel->numFactoryRows());

    loadWithChooser (writeFile (fileName ("Night dub"), emptyDocument()));
    ASSERT_EQ (panel->screen().getButtonText(), "Night dub");

    // Last to first, so that every choice changes the name.
    for (auto item = items.rbegin(); item != items.rend(); ++item)
    {
        // Each factory choice must show its own row text.
        panel->menuResult (item->first, panel->library().listFiles());
        EXPECT_EQ (panel->screen().getButtonText(), item->second);
    }

    // INIT clears the name to "PRESET", and a factory choice after it must name its sound again.
    panel->menuResult (PresetMenuIds::init, panel->library().listFiles());
    ASSERT_EQ (panel->screen().getButtonText(), "PRESET");
    panel->menuResult (items[1].first, panel->library().listFiles());
    EXPECT_EQ (panel->screen().getButtonText(), items[1].second);
}

// Names of up to 16 characters are shown whole. Longer ones keep 14 characters and add "..":
// "SEVENTEEN CHARS X" becomes "SEVENTEEN CHAR..". Only the kind's extension is removed, so
// "dub.v2" keeps its dot.
TEST_P (PresetFilesTest, ShownNameIsTheFileNameWithoutExtensionCutAfterSixteenCharacters)
{
    const struct
    {
        const char* fileName;
        const char* shown;
    } cases[] = {
        {"SIXTEEN CHARS OK", "SIXTEEN CHARS OK"},
        {"SEVENTEEN CHARS X", "SEVENTEEN CHAR.."},
        {"MY LONG SIREN PRESET", "MY LONG SIREN .."},
        {"dub.v2", "dub.v2"},
#if !JUCE_WINDOWS
        {"back\\slash", "back\\slash"}, // a name only Windows cannot give a file
#endif
    };

    for (const auto& c : cases)
    {
        // One file at a time, loaded both ways, then deleted so the next case starts with an empty
        // folder.
        const auto file = writeFile (fileName (c.fileName), emptyDocument());
        for (const bool fromMenu : {false, true})
        {
            if (fromMenu)
                panel->menuResult (PresetMenuIds::loadItem (0), {file});
            else
                loadWithChooser (file);

            EXPECT_EQ (panel->screen().getButtonText(), c.shown) << c.fileName;
        }
        file.deleteFile();
    }
}

//==============================================================================
TEST_P (PresetFilesTest, ChoosersOpenOnTheFolderAfterCreatingIt)
{
    const juce::String noun (panel->kind().noun);
    // The folder must not exist yet, so the test sees the chooser create it.
    ASSERT_FALSE (folder().exists());

    // The save chooser must create the folder before it opens, start in it, use the kind's title
    // and extension filter, and be marked for saving.
    panel->library().showSaveChooser();
    EXPECT_TRUE (dialogs->folderExistedWhenChooserOpened);
    EXPECT_EQ (dialogs->chooserFolder, folder());
    EXPECT_EQ (dialogs->chooserTitle, "Save " + noun + " Preset");
    EXPECT_EQ (dialogs->chooserWildcard, "*." + juce::String (panel->kind().extension));
    EXPECT_TRUE (dialogs->chooserForSaving);
    // An empty choice is a cancelled chooser: nothing is written.
    choose (*dialogs, {}); // cancelled: nothing written
    EXPECT_TRUE (folder().findChildFiles (juce::File::findFiles, false).isEmpty());

    // The folder is removed again so the load chooser must recreate it too; cancelling it changes
    // nothing and raises no notice.
    folder().deleteRecursively();
    panel->library().showLoadChooser();
    EXPECT_TRUE (dialogs->folderExistedWhenChooserOpened);
    EXPECT_EQ (dialogs->chooserTitle, "Load " + noun + " Preset");
    EXPECT_FALSE (dialogs->chooserForSaving);
    const auto settingsBefore = panel->settings()->toString();
    choose (*dialogs, {});
    EXPECT_EQ (panel->settings()->toString(), settingsBefore);
    EXPECT_TRUE (dialogs->notices.isEmpty());
}

TEST_P (PresetFilesTest, SavingTakesTheKindsExtension)
{
    const auto extension = juce::String (panel->kind().extension);

    // Every typed name, whatever extension it carries, must end up as the one file "wail" with the
    // kind's extension.
    for (const char* typed : {"wail", "wail.txt", "wail.fqsiren", "wail.fqdelay", "wail.fqverb"})
    {
        saveWithChooser (typed);

        if (dialogs->questionsAsked > 0) // the second save of "wail" replaces the first
            confirm (*dialogs);

        // Reset so each round's check sees only that round's question.
        dialogs->questionsAsked = 0;
    }

    const auto saved = folder().findChildFiles (juce::File::findFiles, false);
    ASSERT_EQ (saved.size(), 1);
    EXPECT_EQ (saved[0].getFileName(), "wail." + extension);
    // The saved file must parse as a document.
    EXPECT_TRUE (SafeXmlDocument::parseFile (saved[0]) != nullptr);
}

TEST_P (PresetFilesTest, TypedNamesNeverLeaveThePresetFolder)
{
    const auto outside = home.folder.getChildFile ("outside");
    outside.createDirectory();

    // Relative climbs, a subfolder, a climb through a subfolder and an absolute path outside the
    // folder.
    const juce::String typedNames[] = {"../x", "../../x", "a/b", "sub/../../x",
                                       outside.getChildFile ("x").getFullPathName()};

    for (const auto& typed : typedNames)
    {
        dialogs->notices.clear();
        saveWithChooser (typed);
        // Each name is refused with one notice starting "Save ".
        ASSERT_EQ (dialogs->notices.size(), 1) << typed;
        EXPECT_TRUE (dialogs->notices[0].startsWith ("Save ")) << dialogs->notices[0];
    }

    // Nothing was written anywhere: not inside, not beside, not outside.
    EXPECT_TRUE (home.folder.findChildFiles (juce::File::findFiles, true, "*." + juce::String (panel->kind().extension))
                     .isEmpty());
}

TEST_P (PresetFilesTest, ANameLongerThanTheFolderHoldsIsRefusedWithTheLimitAndOneAtTheLimitSaves)
{
    const auto& kind = panel->kind();
    folder().createDirectory();
    // The folder must exist for the limit to be measured in it.
    const int longest = kind.longestName (folder());

#if !JUCE_WINDOWS
    // Where a file name may have 255 bytes (as in the temporary folder here), the name leaves
    // room for its extension and for the longer name the file is first written under.
    if (pathconf (folder().getFullPathName().toRawUTF8(), _PC_NAME_MAX) == 255)
    {
        const std::map<PresetKind, int> longestOnLinux{
            {PresetKind::delay, 233}, {PresetKind::reverb, 234}, {PresetKind::siren, 233}};
        // The reverb allows one more character than the other two kinds.
        EXPECT_EQ (longest, longestOnLinux.at (GetParam()));
    }
#endif

    const auto limit = "The name is too long: a preset name may have at most " + juce::String (longest) + " characters";
    const juce::String clef (juce::CharPointer_UTF8 ("\xf0\x9d\x84\x9e")); // two UTF-16 units, four UTF-8 bytes

    struct Case
    {
        const char* what;
        juce::String name;
        juce::String notice; // empty: saved
    };

    // At the limit the name saves; one more is refused. So are longest / 2 + 1 clefs: at a limit
    // of 233 that is 117 characters, yet they count as 234 UTF-16 units and 468 bytes.
    const Case cases[] = {
        {"a name at the limit", juce::String::repeatedString ("a", longest), {}},
        {"one character more", juce::String::repeatedString ("b", longest + 1), limit + "."},
        {"fewer characters, each counting two or more", juce::String::repeatedString (clef, longest / 2 + 1),
         limit + ", and some characters of this one count as two or more."},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        dialogs->notices.clear();
        saveWithChooser (c.name);

        const auto saved = folder().getChildFile (fileName (c.name));

        if (c.notice.isEmpty())
        {
            EXPECT_TRUE (dialogs->notices.isEmpty()) << dialogs->notices.joinIntoString ("\n");
            ASSERT_TRUE (saved.existsAsFile());
            // A saved file holds exactly the panel's settings text.
            EXPECT_EQ (saved.loadFileAsString(), panel->settings()->toString());
            saved.deleteFile();
        }
        else
        {
            ASSERT_EQ (dialogs->notices.size(), 1);
            EXPECT_EQ (dialogs->notices[0], "Save " + juce::String (kind.noun) + " Preset: " + c.notice);
            // A refused name never reaches the replace question.
            EXPECT_EQ (dialogs->questionsAsked, 0);
        }

        // Nothing else is left in the folder, not even a half-written file.
        juce::Array<juce::File> left;
        // Files and folders both count, not recursively, so a leftover partial file fails the
        // check.
        folder().findChildFiles (left, juce::File::findFilesAndDirectories, false);
        EXPECT_TRUE (left.isEmpty()) << left.getFirst().getFileName();
    }
}

TEST_P (PresetFilesTest, SavingOverAFileAsksFirstAlsoWhenTheExtensionMakesTheName)
{
    // The existing file's content is not a preset, so it shows whether the file was replaced.
    const auto existing = writeFile (fileName ("dub"), "<old/>");

    // Typed without the extension: the chooser saw no file of that name, but it exists.
    saveWithChooser ("dub");
    ASSERT_EQ (dialogs->questionsAsked, 1);
    EXPECT_EQ (dialogs->question.message, "\"dub\" already exists. Replace it?");
    EXPECT_EQ (existing.loadFileAsString(), "<old/>");

    // Cancelling the question keeps the old content.
    dialogs->pendingConfirm = nullptr; // cancelled
    EXPECT_EQ (existing.loadFileAsString(), "<old/>");

    // Typed with the extension, it asks again; confirming writes the current settings over the
    // file.
    saveWithChooser (fileName ("dub"));
    ASSERT_EQ (dialogs->questionsAsked, 2);
    confirm (*dialogs);
    EXPECT_EQ (existing.loadFileAsString(), panel->settings()->toString());

    // A new name is written at once.
    saveWithChooser ("fresh");
    EXPECT_EQ (dialogs->questionsAsked, 2);
    EXPECT_TRUE (folder().getChildFile (fileName ("fresh")).existsAsFile());
}

//==============================================================================
TEST_P (PresetFilesTest, WindowsLeftOpenCloseWithThePanelAndAnswerNobody)
{
    // The desktop's own windows, with a panel that goes while each is open.
    if (!canOpenDesktopWindows())
        GTEST_SKIP() << "no display";

    const auto file = writeFile (fileName ("kept"), emptyDocument());

    // Each pass opens a different window on a new panel in a desktop host: the menu, the delete
    // question, the save chooser, and the notice from loading a file that does not exist.
    for (int window = 0; window < 4; ++window)
    {
        auto fresh = makePresetPanel (GetParam());
        auto& library = fresh->library();
        juce::Component host;
        host.setBounds (0, 0, 400, 300);
        host.addToDesktop (0);
        host.addAndMakeVisible (fresh->component());

        switch (window)
        {
            case 0:
                fresh->showMenu();
                break;
            case 1:
                library.confirmDelete (file);
                break;
            case 2:
                library.showSaveChooser();
                break;
            case 3:
                library.loadChosenFile (folder().getChildFile ("missing." + juce::String (library.kind.extension)));
                break;
        }

        // Lets the window open before the panel is destroyed under it.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        fresh->destroy();

        // Windows close on a later turn of the message loop; on a busy machine that turn may
        // come late, so the test waits for it (with a cap far beyond any real delay).
        auto* modal = juce::ModalComponentManager::getInstance();
        // Waits at most 1000 turns of 10 ms for every modal window to close.
        for (int turn = 0; turn < 1000 && modal->getNumModalComponents() > 0; ++turn)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

        EXPECT_EQ (modal->getNumModalComponents(), 0) << window;
        // `dismissAllActiveMenus` returns false when no menu was still open.
        EXPECT_EQ (juce::PopupMenu::dismissAllActiveMenus(), false) << window;
        // The unanswered delete question must not have removed the file.
        EXPECT_TRUE (file.existsAsFile());
    }
}

//==============================================================================
TEST (PresetMenuIdsTest, RangesNeverMeet)
{
    using Ids = PresetMenuIds;
    // The number of files that get menu items.
    constexpr int most = Ids::maximumFiles;

    // The last load id must stay below the first delete id, so the two ranges never meet.
    EXPECT_LT (Ids::loadItem (most - 1), Ids::deleteItem (0));
    EXPECT_GT (Ids::loadItem (0), 926); // above every factory row

    const struct
    {
        int id, numFiles;
        Ids::FileChoice::Action action;
        int index;
    } cases[] = {
        {Ids::loadItem (0), 1, Ids::FileChoice::loadFile, 0},
        {Ids::loadItem (1), 1, Ids::FileChoice::none, -1},
        {Ids::deleteItem (0), 1, Ids::FileChoice::deleteFile, 0},
        {Ids::deleteItem (1), 1, Ids::FileChoice::none, -1},
        {Ids::loadItem (most - 1), most + 5, Ids::FileChoice::loadFile, most - 1},
        {Ids::deleteItem (most - 1), most + 5, Ids::FileChoice::deleteFile, most - 1},
        {Ids::deleteItem (most), most + 5, Ids::FileChoice::none, -1},
        {Ids::save, 10, Ids::FileChoice::none, -1},
        {905, 10, Ids::FileChoice::none, -1},
        {0, 10, Ids::FileChoice::none, -1},
        {-5, 10, Ids::FileChoice::none, -1},
    };

    for (const auto& c : cases)
    {
        // Decodes a menu id for a listing of `numFiles` files. Indexes at or past the listing, or
        // at or past `maximumFiles` even when more files exist, give no action and index −1, as do
        // ids from other ranges, zero and negatives.
        const auto choice = Ids::fileChoice (c.id, c.numFiles);
        EXPECT_EQ (choice.action, c.action) << c.id;
        EXPECT_EQ (choice.fileIndex, c.index) << c.id;
    }
}

//==============================================================================
TEST (PresetFileTextTest, AFreshPanelWritesItsPresetByteForByte)
{
    // The framework's default text form: declaration, a blank line, attributes wrapped once a
    // line passes 60 columns, CRLF line ends and a final CRLF, 8-bit text without a byte-order
    // mark. Every float is written as the framework writes a double attribute ("375.0",
    // "0.3100000023841858"), to the last digit; the siren's engine and SE-1 model follow its FQ2
    // sound and sends under a stored slot's names. Opening a panel writes nothing, so each writes
    // its engine as built: the echo's defaults (the bands set the high-pass to 200 Hz), the tank's
    // own, the voice's FQ2 fields and SE-1 model as a voice starts, with the sends at 100 % and 75 %.
    const struct
    {
        PresetKind kind;
        const char* text;
    } cases[] = {
        {PresetKind::delay,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
         "\r\n"
         "<DelayPreset delayMs=\"375.0\" feedback=\"0.3100000023841858\" mix=\"1.0\" damp=\"0.0\"\r\n"
         "             output=\"1.0\" division=\"12\" hpFreq=\"200.0\" hpOn=\"1\" sandHOn=\"0\"\r\n"
         "             sandHRate=\"2.0\" sandHDepth=\"100.0\" bandLow=\"0\" bandMid=\"1\" bandTop=\"1\"\r\n"
         "             send1=\"0\" send2=\"0\" enabled=\"1\" wowRate=\"0.5\" wowDepth=\"0.4000000059604645\"\r\n"
         "             flutterRate=\"6.0\" flutterDepth=\"0.07999999821186066\" saturation=\"1.5\"\r\n"
         "             tapeLPFreq=\"4500.0\"/>\r\n"},
        {PresetKind::reverb,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
         "\r\n"
         "<ReverbPreset room=\"0.9200000166893005\" damp=\"0.1800000071525574\" wet=\"0.800000011920929\"\r\n"
         "              width=\"1.0\" dispersion=\"0.6200000047683716\" dwell=\"0.25\" bandLow=\"0\"\r\n"
         "              bandMid=\"1\" bandTop=\"1\" enabled=\"1\" outFiltEnabled=\"0\" outFiltHighPass=\"0\"\r\n"
         "              outFiltCutoff=\"20000.0\" outFiltResonance=\"0.7070000171661377\"/>\r\n"},
        {PresetKind::siren,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
         "\r\n"
         "<SirenPreset pitch=\"280.0\" modRate=\"0.5\" modDepth=\"24.0\" tone=\"0.5\" porta=\"0.07999999821186066\"\r\n"
         "             decay=\"0.300000011920929\" volume=\"0.699999988079071\" modDestFlags=\"1\"\r\n"
         "             mode=\"2\" wave=\"3\" subOn=\"0\" lfoWave=\"0\" tremRate=\"0.0\" tremDepth=\"0.0\"\r\n"
         "             lfo2On=\"1\" lfo2Rate=\"5.0\" lfo2Depth=\"0.0\" lfoRetrig=\"1\" lfoStartPh=\"0.0\"\r\n"
         "             dly=\"1.0\" rvb=\"0.75\" engine=\"1\" shPitch=\"250.0\" shDepth=\"17.5\"\r\n"
         "             shRate=\"1.230000019073486\" shCharge=\"100.0\" shFall=\"440.0\" shPW=\"0.5\"\r\n"
         "             shTone=\"4000.0\" shDrive=\"0.5\" shRoute=\"2\"/>\r\n"},
    };

    // One GUI start and one temporary home serve all three kinds, since each saves under its own
    // extension.
    juce::ScopedJuceInitialiser_GUI gui;
    TemporaryHome home;

    for (const auto& c : cases)
    {
        // A fresh panel with nothing loaded, so it saves its engine's settings as built.
        auto panel = makePresetPanel (c.kind);
        auto dialogs = fakeDialogsFor (panel->library());
        panel->library().showSaveChooser();
        // Typed without an extension; the file is read back under the kind's extension.
        choose (*dialogs, home.presets().getChildFile ("default"));

        juce::MemoryBlock written;
        ASSERT_TRUE (
            home.presets().getChildFile ("default." + juce::String (panel->kind().extension)).loadFileAsData (written));
        // Compares the whole file as text, line ends and wrapping included.
        EXPECT_EQ (written.toString(), juce::String (c.text)) << nameOf (c.kind);
    }
}

TEST (DelayPresetQuickLoadTest, TheMenuReadsSixSettingsWithDefaultsOfItsOwn)
{
    juce::ScopedJuceInitialiser_GUI gui;
    TemporaryHome home;
    DelayPresetPanel echo;
    auto dialogs = fakeDialogsFor (echo.library());

    home.presets().createDirectory();
    const auto file = home.presets().getChildFile ("bare.fqdelay");
    // A root with no attributes: every value the quick load applies comes from its own defaults.
    file.replaceWithText ("<DelayPreset/>");
    // With a one-file listing, load item 0 is this file.
    echo.menuResult (PresetMenuIds::loadItem (0), {file});

    EXPECT_FLOAT_EQ (echo.delay.delayMs.load(), 375.0f);
    // Feedback 0.314 and mix 0.4 are the quick load's own defaults, not the file table's 0.31 and
    // 1.0.
    EXPECT_FLOAT_EQ (echo.delay.feedback.load(), 0.314f);
    EXPECT_FLOAT_EQ (echo.delay.mix.load(), 0.4f);
    EXPECT_FLOAT_EQ (echo.delay.damp.load(), 0.0f);
    EXPECT_FLOAT_EQ (echo.delay.output.load(), 1.0f);
    EXPECT_EQ (echo.panel->divisionBox.getSelectedId(), 8);
    // The knob must show the same feedback as the engine.
    EXPECT_FLOAT_EQ ((float) echo.panel->feedbackKnob->slider.getValue(), 0.314f);
    // The quick load names the file on the screen, as the chooser does.
    EXPECT_EQ (echo.panel->presetScreen.getButtonText(), "bare");
}
