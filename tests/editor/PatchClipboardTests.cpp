// The patch clipboard through the system clipboard (under Xvfb): a copied sound pasted back
// exactly, the text's form, what a paste leaves alone, and pasted text that is not a patch or is
// damaged (NaN, infinity, doubled parameters, a foreign root) refused with nothing changed.
#include "tests/StateTestSupport.h"
#include "tests/editor/MenuProbe.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using editortest::OpenEditor;

namespace
{
// The clipboard belongs to the X server, which every test process under one run shares: each
// test here holds this lock for its whole length, so no other one copies between its copy and
// its paste.
struct ClipboardLock
{
    ClipboardLock() : fd (::open ("/tmp/nolv-editor-tests-clipboard.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0666))
    {
        if (fd >= 0)
            ::flock (fd, LOCK_EX);
    }
    ~ClipboardLock()
    {
        if (fd >= 0)
            ::close (fd);
    }
    const int fd;
};

std::vector<float> paramValues (nolvprocessor::NolvBassSynthAudioProcessor& p)
{
    std::vector<float> v;
    for (auto* ap : p.getParameters())
        v.push_back (ap->getValue());
    return v;
}

juce::String patch (const juce::String& root, const juce::String& children, const juce::String& rootAttributes = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<" + root + rootAttributes + ">" + children + "</" + root + ">";
}
} // namespace

TEST (PatchClipboard, CopyThenPasteRestoresTheCopiedSoundAndNothingElse)
{
    ClipboardLock clipboard;
    auto plugin = editortest::makePlugin();
    auto& p = *plugin;
    OpenEditor editor (p);
    auto& e = *editor;

    statetest::makeVaried (p);
    statetest::setPlain (p, "haloAmount", 0.37f);
    statetest::setPlain (p, "eqGain3", -7.5f);
    const auto copied = paramValues (p);
    e.applyMainMenuChoice (nolvui::editor::MainMenu::menuCopyPatch);

    // The framework's default XML text: a declaration, "\r\n" line ends, the state's root.
    const auto text = juce::SystemClipboard::getTextFromClipboard();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<NolvBassSynth"));
    EXPECT_TRUE (text.contains ("id=\"cutoff\""));

    // Everything else the plug-in keeps, changed after the copy, stays as it is by the paste.
    p.selectPreset (0);
    statetest::setPlain (p, "cutoff", 100.0f);
    statetest::setPlain (p, "eqGain3", 3.0f);
    p.midiLearn().deserialiseMidiLearn ("drive:20");
    p.clipDocument().applyClipPattern (40);
    p.shared().presetTrim = 0.5f;
    ASSERT_NE (paramValues (p), copied);
    const auto before = statetest::pictureOf (p);

    e.applyMainMenuChoice (nolvui::editor::MainMenu::menuPastePatch);
    EXPECT_EQ (paramValues (p), copied);
    auto after = statetest::pictureOf (p);
    after.params = before.params;
    EXPECT_EQ (after.differences (before), "");
}

TEST (PatchClipboard, TextThatIsNotACleanPatchChangesNothing)
{
    ClipboardLock clipboard;
    auto plugin = editortest::makePlugin();
    auto& p = *plugin;
    OpenEditor editor (p);
    statetest::setPlain (p, "cutoff", 1234.0f);
    statetest::setPlain (p, "resonance", 2.0f);
    const auto before = statetest::pictureOf (p);

    struct Case
    {
        const char* name;
        juce::String text;
    };
    const Case cases[] = {
        { "empty", "" },
        { "plain text", "cutoff = 500" },
        { "another root", patch ("OtherSynth", "<PARAM id=\"cutoff\" value=\"500\"/>") },
        { "not well-formed", "<NolvBassSynth><PARAM id=\"cutoff\" value=\"500\"></NolvBassSynth>" },
        { "a document type", "<!DOCTYPE x [<!ENTITY a \"b\">]><NolvBassSynth><PARAM id=\"cutoff\" value=\"500\"/></NolvBassSynth>" },
        { "NaN", patch ("NolvBassSynth", "<PARAM id=\"resonance\" value=\"3\"/><PARAM id=\"cutoff\" value=\"nan\"/>") },
        { "infinity", patch ("NolvBassSynth", "<PARAM id=\"cutoff\" value=\"-inf\"/>") },
        { "beyond a float", patch ("NolvBassSynth", "<PARAM id=\"cutoff\" value=\"1e39\"/>") },
        { "an exponent beyond an int", patch ("NolvBassSynth", "<PARAM id=\"resonance\" value=\"3\"/><PARAM id=\"cutoff\" value=\"3e4294967297\"/>") },
        { "a parameter twice", patch ("NolvBassSynth", "<PARAM id=\"cutoff\" value=\"500\"/><PARAM id=\"cutoff\" value=\"900\"/>") },
        { "no parameter of ours", patch ("NolvBassSynth", "<PARAM id=\"notOurs\" value=\"1\"/>") },
        { "a root only", patch ("NolvBassSynth", "") },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::SystemClipboard::copyTextToClipboard (c.text);
        EXPECT_FALSE (editor->pastePatch());
        EXPECT_EQ (statetest::pictureOf (p).differences (before), "");
    }
}

TEST (PatchClipboard, APasteIsRebuiltFromKnownParametersWithinTheirRanges)
{
    ClipboardLock clipboard;
    auto plugin = editortest::makePlugin();
    auto& p = *plugin;
    OpenEditor editor (p);
    statetest::setPlain (p, "drive", 0.6f);
    statetest::setPlain (p, "resonance", 2.0f);

    // The root tag in any letter case; unknown children and values beyond the range; a foreign
    // root attribute.
    juce::SystemClipboard::copyTextToClipboard (patch ("nolvbasssynth",
                                                       "<PARAM id=\"cutoff\" value=\"99999\"/>"
                                                       "<PARAM id=\"octave\" value=\"-9\"/>"
                                                       "<PARAM id=\"glide\" value=\"0.25\"/>"
                                                       "<PARAM id=\"notOurs\" value=\"5\"/>"
                                                       "<OTHER id=\"resonance\" value=\"7\"/>",
                                                       " evil=\"carried\" midiLearn=\"cutoff:3\""));
    ASSERT_TRUE (editor->pastePatch());
    EXPECT_NEAR (statetest::plain (p, "cutoff"), 18000.0f, 0.5f);
    EXPECT_NEAR (statetest::plain (p, "octave"), -2.0f, 1.0e-6f);
    EXPECT_NEAR (statetest::plain (p, "glide"), 0.25f, 1.0e-6f);
    EXPECT_NEAR (statetest::plain (p, "resonance"), 7.0f, 1.0e-4f);   // by id, whatever the tag
    // Not in the patch: its default, as when a state or a preset file lacks it.
    EXPECT_NEAR (statetest::plain (p, "drive"), statetest::defaultPlain (p, "drive"), 1.0e-6f);
    EXPECT_EQ (p.midiLearn().boundTo (3), -1);                      // root attributes are not read

    // Nothing foreign travels on: not in the live tree, a saved state or a later copy.
    EXPECT_FALSE (p.apvts().copyState().hasProperty ("evil"));
    const auto saved = statetest::treeOf (statetest::save (p));
    EXPECT_FALSE (saved.hasProperty ("evil"));
    for (const auto& child : saved)
        EXPECT_NE (child.getProperty ("id").toString(), "notOurs");
    editor->copyPatch();
    EXPECT_FALSE (juce::SystemClipboard::getTextFromClipboard().contains ("evil"));
}

TEST (PatchClipboard, APasteIsTheLiveSoundOfTheActiveSlot)
{
    ClipboardLock clipboard;
    auto plugin = editortest::makePlugin();
    auto& p = *plugin;
    OpenEditor editor (p);
    auto& e = *editor;
    MenuProbe::ab (e).recall (false);   // B live
    const auto slotA = MenuProbe::slotA (e).createCopy(), slotB = MenuProbe::slotB (e).createCopy();

    juce::SystemClipboard::copyTextToClipboard (patch ("NolvBassSynth", "<PARAM id=\"cutoff\" value=\"5000\"/>"));
    ASSERT_TRUE (e.pastePatch());
    EXPECT_NEAR (statetest::plain (p, "cutoff"), 5000.0f, 0.1f);
    EXPECT_FALSE (MenuProbe::activeIsA (e));
    EXPECT_FALSE (MenuProbe::buttonA (e).getToggleState());
    EXPECT_TRUE (MenuProbe::buttonB (e).getToggleState());
    EXPECT_TRUE (MenuProbe::slotA (e).isEquivalentTo (slotA));
    EXPECT_TRUE (MenuProbe::slotB (e).isEquivalentTo (slotB));
}
