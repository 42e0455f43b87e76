/*
 * Runs the host tests inside one global environment, which points the home and config paths at a
 * throwaway directory before starting JUCE, and shuts JUCE down before deleting it.
 */
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

void nolvInstallQuietXErrorHandler();
void nolvConnectFrameworkToX();

namespace
{
class JuceEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        nolvInstallQuietXErrorHandler();
        // The hosted plug-in lists user presets at construction: keep it out of the real home.
        home = std::make_unique<juce::TemporaryFile>();
        // TemporaryFile only picks an unused path, so the directory has to be made here.
        home->getFile().createDirectory();
        setenv ("HOME", home->getFile().getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", home->getFile().getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        nolvConnectFrameworkToX();
    }

    void TearDown() override
    {
        gui.reset();
        // Recursive, because TemporaryFile's own destructor cannot remove a directory that still
        // has contents.
        home->getFile().deleteRecursively();
    }

private:
    std::unique_ptr<juce::TemporaryFile> home;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
};
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceEnvironment());
    // GoogleTest owns the environment registered above and deletes it itself.
    return RUN_ALL_TESTS();
}
