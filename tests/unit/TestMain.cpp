// The unit tests run inside a JUCE application: under Xvfb, a test that opens a window in a
// plain program can be killed by the X connection's errors, which an application handles.

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{
class TestApplication : public juce::JUCEApplicationBase
{
public:
    const juce::String getApplicationName() override { return "FenmarqTests"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}
    void suspended() override {}
    void resumed() override {}
    void systemRequestedQuit() override { quit(); }
    void unhandledException (const std::exception*, const juce::String&, int) override {}

    void initialise (const juce::String&) override
    {
        setApplicationReturnValue (RUN_ALL_TESTS());
        quit();
    }

    void shutdown() override {}
};

juce::JUCEApplicationBase* createTestApplication()
{
    return new TestApplication();
}
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::JUCEApplicationBase::createInstance = &createTestApplication;
#if JUCE_WINDOWS
    return juce::JUCEApplicationBase::main(); // reads the command line itself
#else
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
#endif
}
