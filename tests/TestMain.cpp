// One process-wide JUCE runtime for every test, and JUCE assertions turned into test failures.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include "platform/PlatformPaths.h"
#include "tests/TestSupport.h"

void nolvInstallQuietXErrorHandler();
#if NOLV_TESTS_USE_X
void nolvConnectFrameworkToX();
#endif

namespace
{
class AssertionLogger final : public juce::Logger
{
    void logMessage (const juce::String& message) override
    {
        if (message.containsIgnoreCase ("JUCE Assertion failure"))
            ADD_FAILURE() << message;
    }
};

class JuceEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        nolvInstallQuietXErrorHandler();
        // No test may touch the real home folder: user presets and settings go to a scratch folder.
        dataDir = std::make_unique<juce::TemporaryFile>();
        dataDir->getFile().createDirectory();
        nolvplatform::setApplicationDataDirectoryOverride (dataDir->getFile());
        juce::Logger::setCurrentLogger (&logger);
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
#if NOLV_TESTS_USE_X
        nolvConnectFrameworkToX();
#endif
    }

    void TearDown() override
    {
        gui.reset();
        juce::Logger::setCurrentLogger (nullptr);
        dataDir->getFile().deleteRecursively();
        dataDir.reset();
    }

private:
    AssertionLogger logger;
    std::unique_ptr<juce::TemporaryFile> dataDir;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
};
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceEnvironment());
    return RUN_ALL_TESTS();
}
