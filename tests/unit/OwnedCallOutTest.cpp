#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ui/effects/OwnedCallOut.h"

// The call-out inside a parent component, so that no display is needed: what closes it, and
// that nothing of it is left once its owner is gone.

namespace
{
struct OwnedCallOutTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::Component parent;
    const juce::Rectangle<int> target{300, 200, 40, 20};

    OwnedCallOutTest() { parent.setSize (800, 600); }

    static std::unique_ptr<juce::Component> makeContent()
    {
        auto content = std::make_unique<juce::Component>();
        content->setSize (200, 100);
        return content;
    }

    static juce::CallOutBox* boxOf (juce::Component* content)
    {
        return content != nullptr ? dynamic_cast<juce::CallOutBox*> (content->getParentComponent()) : nullptr;
    }

    // The modal manager finishes a dismissal through messages of the message thread itself:
    // they are delivered until `done` holds, in a bounded number of rounds whatever the load.
    static void deliverMessages (const std::function<bool()>& done, int rounds = 200)
    {
        for (int round = 0; round < rounds && !done(); ++round)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }
};

TEST_F (OwnedCallOutTest, ShowsItsContentPointingAtTheTarget)
{
    OwnedCallOut callOut;
    EXPECT_FALSE (callOut.isOpen());

    auto content = makeContent();
    auto* shown = content.get();
    callOut.launch (std::move (content), target, &parent);

    ASSERT_TRUE (callOut.isOpen());
    EXPECT_EQ (callOut.getContent(), shown);
    auto* box = boxOf (shown);
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getParentComponent(), &parent);
    EXPECT_TRUE (box->isVisible());
    EXPECT_TRUE (box->isCurrentlyModal());
    EXPECT_FALSE (box->getBounds().contains (target.getCentre())) << box->getBounds().toString(); // beside it
}

TEST_F (OwnedCallOutTest, ClosesWithItsOwner)
{
    juce::Component::SafePointer<juce::Component> content, box;
    {
        OwnedCallOut callOut;
        callOut.launch (makeContent(), target, &parent);
        content = callOut.getContent();
        box = boxOf (content);
        ASSERT_NE (box, nullptr);
    }

    EXPECT_EQ (content, nullptr);
    EXPECT_EQ (box, nullptr);
    EXPECT_EQ (parent.getNumChildComponents(), 0);

    // The modal manager's late word about the deleted box must reach no one.
    deliverMessages ([] { return false; }, 10);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST_F (OwnedCallOutTest, DismissalDeletesBoxAndContent)
{
    const struct
    {
        const char* what;
        void (*dismiss) (juce::CallOutBox&);
    } cases[] = {
        {"dismissed", [] (juce::CallOutBox& box) { box.dismiss(); }},
        {"Escape", [] (juce::CallOutBox& box) { box.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); }},
        {"a click outside", [] (juce::CallOutBox& box) { box.inputAttemptWhenModal(); }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        OwnedCallOut callOut;
        callOut.launch (makeContent(), target, &parent);
        juce::Component::SafePointer<juce::Component> content (callOut.getContent());

        c.dismiss (*boxOf (content));
        deliverMessages ([&] { return !callOut.isOpen(); });

        EXPECT_FALSE (callOut.isOpen());
        EXPECT_EQ (content, nullptr);
        EXPECT_EQ (parent.getNumChildComponents(), 0);
    }
}

TEST_F (OwnedCallOutTest, ANewLaunchReplacesTheOpenOne)
{
    OwnedCallOut callOut;
    callOut.launch (makeContent(), target, &parent);
    juce::Component::SafePointer<juce::Component> first (callOut.getContent());

    callOut.launch (makeContent(), target, &parent);
    juce::Component::SafePointer<juce::Component> second (callOut.getContent());
    EXPECT_EQ (first, nullptr);

    deliverMessages ([] { return false; }, 10); // the first box's end must not close the second
    EXPECT_TRUE (callOut.isOpen());
    EXPECT_NE (second, nullptr);
    EXPECT_EQ (parent.getNumChildComponents(), 1);
}
} // namespace
