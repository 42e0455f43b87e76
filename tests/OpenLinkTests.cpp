// Links reach the browser opener as one argument, never through a shell: a name full of shell
// characters arrives whole, and texts an opener would misread are refused before anything starts.
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include "platform/OpenLink.h"

TEST (OpenLink, AnArgumentFullOfShellCharactersArrivesWhole)
{
    juce::TemporaryFile scratch;
    const auto dir = scratch.getFile();
    ASSERT_TRUE (dir.createDirectory());
    // Through a shell this would run a command and make other files; as one argument it is one name.
    const auto name = juce::String ("a b;touch injected&&$(touch x)`touch y`'\"|*");
    const auto target = dir.getChildFile (name);
    ASSERT_TRUE (nolvplatform::runDetached ({ "touch", target.getFullPathName().toStdString() }));
    for (int i = 0; i < 200 && ! target.existsAsFile(); ++i)
        juce::Thread::sleep (10);
    EXPECT_TRUE (target.existsAsFile());
    EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("injected").exists());
    dir.deleteRecursively();
}

TEST (OpenLink, RefusesWhatTheOpenerWouldMisreadAndReportsAProgramThatIsMissing)
{
    EXPECT_FALSE (nolvplatform::openLink (""));
    EXPECT_FALSE (nolvplatform::openLink ("--help"));
    EXPECT_FALSE (nolvplatform::openLink ("https://tolm.example/\nrm -rf ~"));
    EXPECT_FALSE (nolvplatform::openLink (juce::String ("https://tolm.example/") + juce::String::charToString (0x7f)));
    EXPECT_FALSE (nolvplatform::runDetached ({}));
    EXPECT_FALSE (nolvplatform::runDetached ({ "nolv-no-such-program-anywhere" }));
}
