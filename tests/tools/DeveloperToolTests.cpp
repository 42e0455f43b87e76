// The developer tools that write files (preset-null's reference folder, make-art's pictures), run
// as a developer runs them: a write that cannot complete (a full disk, here a file-size limit)
// fails the run and leaves the files that were there as they were, and an ordinary run writes
// files the next step reads.
#include <gtest/gtest.h>

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

namespace
{
juce::File builtTool (const char* name) { return juce::File (NOLV_BUILD_DIR).getChildFile (name); }

struct RunResult
{
    int exitCode = -1;
    juce::String output;
};

// Runs the tool, under a file-size limit of 0 blocks when asked (with SIGXFSZ ignored, so that a
// write past it fails instead of ending the process).
RunResult runTool (const char* name, const juce::StringArray& options, bool diskFull)
{
    juce::StringArray command { "/bin/sh", "-c",
                                diskFull ? "trap '' XFSZ; ulimit -f 0 && exec \"$0\" \"$@\"" : "exec \"$0\" \"$@\"",
                                builtTool (name).getFullPathName() };
    command.addArray (options);
    juce::ChildProcess child;
    RunResult r;
    if (! child.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return r;
    r.output = child.readAllProcessOutput();
    child.waitForProcessToFinish (120000);
    r.exitCode = (int) child.getExitCode();
    return r;
}

juce::StringArray leftovers (const juce::File& dir)
{
    juce::StringArray names;
    for (const auto& f : dir.findChildFiles (juce::File::findFiles, true, ".nolv-saving*"))
        names.add (f.getFileName());
    return names;
}

// make-art's input: the font files it draws text with, in a resources folder of its own.
juce::File resourcesWithFonts (const juce::File& dir)
{
    const auto source = juce::File (NOLV_SOURCE_DIR).getChildFile ("resources");
    const auto resources = dir.getChildFile ("resources");
    for (const char* font : { "Jost600Semi.ttf", "platform-fonts/Jost_500Medium.ttf", "platform-fonts/Jost_700Bold.ttf" })
    {
        resources.getChildFile (font).getParentDirectory().createDirectory();
        EXPECT_TRUE (source.getChildFile (font).copyFileTo (resources.getChildFile (font))) << font;
    }
    return resources;
}
} // namespace

// A full disk while a reference folder or the pictures are written again: the run fails, and every
// file that was there keeps its bytes (before, each was deleted or emptied before its new content
// was known to fit).
TEST (DeveloperTools, AWriteThatCannotCompleteKeepsTheOldFiles)
{
    juce::TemporaryFile scratchDir;
    const auto dir = scratchDir.getFile();
    ASSERT_TRUE (dir.createDirectory());
    const auto reference = dir.getChildFile ("reference");
    const auto resources = resourcesWithFonts (dir);
    const auto previews = dir.getChildFile ("previews");

    const struct
    {
        const char* tool;
        juce::StringArray options;
        std::vector<juce::File> kept;
    } rows[] = {
        { "preset-null", { "--write", reference.getFullPathName(), "--presets", "0-0", "--seconds", "0.5", "--threads", "1" },
          { reference.getChildFile ("manifest.txt"), reference.getChildFile ("preset-000.wav") } },
        { "make-art", { resources.getFullPathName(), previews.getFullPathName() },
          { resources.getChildFile ("logo.png"), resources.getChildFile ("rear_panel.jpg"), previews.getChildFile ("logo.png") } },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.tool);
        ASSERT_TRUE (builtTool (r.tool).existsAsFile()) << "build the tool first";
        for (const auto& f : r.kept)
        {
            f.getParentDirectory().createDirectory();
            ASSERT_TRUE (f.replaceWithText ("old " + f.getFileName()));
        }

        const auto run = runTool (r.tool, r.options, true);
        EXPECT_EQ (run.exitCode, 1) << run.output;   // a crash reads as 0
        for (const auto& f : r.kept)
            EXPECT_EQ (f.loadFileAsString(), "old " + f.getFileName()) << f.getFullPathName();
        EXPECT_EQ (leftovers (dir).joinIntoString (","), "");
    }
    dir.deleteRecursively();
}

// With room on the disk: preset-null's reference folder is written and compares equal with a
// render of the same build; make-art's pictures are pictures.
TEST (DeveloperTools, AnOrdinaryRunWritesFilesTheNextStepReads)
{
    juce::TemporaryFile scratchDir;
    const auto dir = scratchDir.getFile();
    ASSERT_TRUE (dir.createDirectory());

    const auto reference = dir.getChildFile ("reference");
    auto run = runTool ("preset-null", { "--write", reference.getFullPathName(), "--presets", "0-1", "--seconds", "0.5" }, false);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (reference.getChildFile ("manifest.txt").loadFileAsString().startsWith ("48000 512 0.5 "));
    run = runTool ("preset-null", { "--compare", reference.getFullPathName(), "--presets", "0-1" }, false);
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("# 0 of 2 fail")) << run.output;

    const auto resources = resourcesWithFonts (dir);
    run = runTool ("make-art", { resources.getFullPathName() }, false);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    for (const char* name : { "logo.png", "rear_panel.jpg", "fxp_anvil.jpg", "fxp_anvil_a.png" })
    {
        SCOPED_TRACE (name);
        const auto picture = juce::ImageFileFormat::loadFrom (resources.getChildFile (name));
        EXPECT_TRUE (picture.isValid());
        EXPECT_EQ (picture.getBounds(), juce::ImageFileFormat::loadFrom (juce::File (NOLV_SOURCE_DIR).getChildFile ("resources").getChildFile (name)).getBounds());
    }
    EXPECT_EQ (leftovers (dir).joinIntoString (","), "");
    dir.deleteRecursively();
}
