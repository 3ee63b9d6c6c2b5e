#include "OwnedCallOut.h"

namespace
{
constexpr int foregroundCheckMs = 200;
}

OwnedCallOut::~OwnedCallOut()
{
    close();
}

void OwnedCallOut::launch (std::unique_ptr<juce::Component> newContent, juce::Rectangle<int> targetArea,
                           juce::Component* parent)
{
    close();

    content = std::move (newContent);
    box = std::make_unique<juce::CallOutBox> (*content, targetArea, parent);
    box->setVisible (true);

    // The box leaves its modal state when it is dismissed; the call-out then closes. A box
    // already deleted (its owner went first, or a newer call-out replaced it) leaves nothing
    // to close, and its owner may be gone.
    juce::Component::SafePointer<juce::CallOutBox> launched (box.get());
    box->enterModalState (true,
                          juce::ModalCallbackFunction::create (
                              [this, launched] (int)
                              {
                                  if (launched != nullptr)
                                      close();
                              }),
                          false);

    startTimer (foregroundCheckMs);
}

void OwnedCallOut::close()
{
    stopTimer();
    box.reset();
    content.reset();
}

void OwnedCallOut::timerCallback()
{
    if (box != nullptr && !juce::Process::isForegroundProcess())
        box->dismiss();
}
