// Pictures of the window as a musician sees it, with the siren sounding, saved as PNG files in
// the build folder for a person to look at: the siren section expanded (both engines) and
// collapsed, the whole window at 100 % and 150 %, the quick guide over it and the compact echo block.

#include <gtest/gtest.h>

#include "ui/editor/KlaxtorAudioProcessorEditor.h"
#include "ui/lookandfeel/TromvaleColours.h"
#include "unit/MouseEvents.h"
#include "unit/ProcessorFixture.h"

namespace
{
struct WindowPicturesTest : ::testing::Test, testing_support::ProcessorFixture
{
    static constexpr double sampleRate = 48000.0;
    static constexpr int tickSamples = 2400; // one 50 ms tick of the siren section's timer

    std::unique_ptr<KlaxtorAudioProcessorEditor> editor;

    WindowPicturesTest()
    {
        processor->prepareToPlay (sampleRate, tickSamples);
        editor = std::make_unique<KlaxtorAudioProcessorEditor> (*processor);
        editor->stopTimer(); // the test ticks everything itself
        editor->getMasterStrip().stopTimer();
        siren().stopTimer();
        editor->interfaceSizeChosen (100);
    }

    SirenPanel& siren() { return editor->getSirenPanel(); }

    // Plays the siren for `ticks` timer ticks: the audio renders between ticks, as it would.
    void play (int ticks)
    {
        siren().handleControl ("siren_trigger", true);

        for (int i = 0; i < ticks; ++i)
        {
            renderLeft (tickSamples, tickSamples);
            siren().timerCallback();
            editor->getMasterStrip().timerCallback();
            editor->timerCallback(); // lights the pads
        }
    }

    // Writes the picture into the build folder and checks it can be read back.
    static void save (const juce::Image& image, const char* name)
    {
        const auto file = juce::File (FENMARQ_BUILD_DIR).getChildFile (name);
        file.deleteFile();

        {
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
            juce::PNGImageFormat png;
            ASSERT_TRUE (png.writeImageToStream (image, out));
        }

        const auto back = juce::ImageFileFormat::loadFrom (file);
        EXPECT_EQ (back.getBounds(), image.getBounds()) << file.getFullPathName();
    }

    // Bright screen-green pixels: the traces of the siren's displays.
    static int tracePixels (const juce::Image& image, juce::Rectangle<int> area)
    {
        int n = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                n += c.getGreen() > 150 && c.getGreen() > c.getRed() + 60 ? 1 : 0;
            }

        return n;
    }
};
} // namespace

TEST_F (WindowPicturesTest, SirenSectionExpandedAndCollapsed)
{
    play (60);

    auto& panel = siren();
    ASSERT_TRUE (panel.expanded);
    const auto fq1Picture = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
    save (fq1Picture, "SirenSectionExpanded.png");
    EXPECT_GT (tracePixels (fq1Picture, panel.displayArea), 200);

    editor->setSirenSectionExpanded (false);
    ASSERT_EQ (panel.getHeight(), 40);
    const auto collapsed = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
    save (collapsed, "SirenSectionCollapsed.png");
    EXPECT_GT (tracePixels (collapsed, panel.miniDisplayArea), 50);

    editor->setSirenSectionExpanded (true);
    panel.handleControl ("siren_engine2", true);
    play (60);
    const auto fq2Picture = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
    save (fq2Picture, "SirenSectionExpandedFq2.png");
    EXPECT_GT (tracePixels (fq2Picture, panel.displayArea), 200);
}

TEST_F (WindowPicturesTest, WholeWindowAtOneHundredPercent)
{
    // Every section open, so the picture shows all the instrument has.
    editor->setEffectsRowExpanded (true);
    play (60);

    ASSERT_EQ (editor->getWidth(), KlaxtorAudioProcessorEditor::designWidth);
    ASSERT_EQ (editor->getHeight(), KlaxtorAudioProcessorEditor::designHeightExpanded);
    save (editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f), "Window.png");

    // Drawn half as large again, as at 150 % (a picture needs no display large enough for it).
    const auto enlarged = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.5f);
    EXPECT_EQ (enlarged.getWidth(), KlaxtorAudioProcessorEditor::designWidth * 3 / 2);
    save (enlarged, "Window150.png");
}

TEST_F (WindowPicturesTest, QuickGuideOverTheWindow)
{
    play (20);

    auto& guide = editor->getQuickGuide();
    guide.setVisible (true);
    guide.toFront (false);
    save (editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f), "QuickGuide.png");
}

// The siren section never lays its compact echo block out; this picture gives it a place of its
// own, on the section's ground, to show what it holds: ON lit, INF, the ms / SYNC switch in SYNC,
// TIME on a division and FDBK.
TEST_F (WindowPicturesTest, CompactEchoBlock)
{
    auto& block = *siren().miniDelay;
    block.onButton.setVisible (true);
    block.modeSwitch.mouseDown (testing_support::mouseEventAt (block.modeSwitch, {5.0f, 5.0f}));
    ASSERT_TRUE (block.syncEnabled);

    juce::Component stage;
    stage.setSize (200, 150);
    const auto bounds = block.getBounds();
    stage.addAndMakeVisible (block);
    block.setBounds (10, 5, 180, 140);

    juce::Image image (juce::Image::ARGB, stage.getWidth(), stage.getHeight(), true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (TromvaleColours::windowGround));
        stage.paintEntireComponent (g, false);
    }
    save (image, "CompactEcho.png");

    siren().addChildComponent (block);
    block.setBounds (bounds);
}
