#include <gtest/gtest.h>

#include "ui/lookandfeel/SharedLookAndFeel.h"
#include "unit/InstrumentLook.h"

using testing_support::instrumentLookIsDefault;

namespace
{
using Holder = juce::SharedResourcePointer<SharedLookAndFeel>;
} // namespace

// Two editors open and close in either order: the look stays the default, and the same
// instance, while either is open, and is gone once both are.
TEST (SharedLookAndFeel, InstalledWhileAnyHolderExists)
{
    juce::ScopedJuceInitialiser_GUI gui;

    for (bool firstClosesFirst : {true, false})
    {
        SCOPED_TRACE (firstClosesFirst ? "first closes first" : "second closes first");
        ASSERT_FALSE (instrumentLookIsDefault());

        auto first = std::make_unique<Holder>();
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &(*first)->lnf);

        auto second = std::make_unique<Holder>();
        EXPECT_EQ (&(*second)->lnf, &(*first)->lnf) << "one instance per process";
        EXPECT_EQ (first->getReferenceCount(), 2);

        auto* const shared = &(*first)->lnf;
        (firstClosesFirst ? first : second).reset();

        auto& remaining = firstClosesFirst ? second : first;
        EXPECT_EQ (&(*remaining)->lnf, shared);
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared);

        remaining.reset();
        EXPECT_FALSE (instrumentLookIsDefault()) << "the last holder removes the default";
    }
}

TEST (SharedLookAndFeel, ReopenedAfterAllClosedIsFreshAndFullyColoured)
{
    juce::ScopedJuceInitialiser_GUI gui;

    {
        Holder holder;
        holder->lnf.setColour (juce::Label::textColourId, juce::Colours::red);
    }

    Holder reopened;
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &reopened->lnf);
    EXPECT_EQ (reopened->lnf.findColour (juce::Label::textColourId).getARGB(), 0xffe8dcc8u);
}

TEST (SharedLookAndFeel, ComponentsAndMenusDrawWithTheSharedLook)
{
    juce::ScopedJuceInitialiser_GUI gui;
    Holder holder;

    juce::Slider knob;
    EXPECT_EQ (&knob.getLookAndFeel(), &holder->lnf);
    EXPECT_EQ (knob.findColour (juce::Slider::thumbColourId).getARGB(), 0xffffb41fu);
}
