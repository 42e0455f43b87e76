// The host's state blob: round trip, rejected blobs, lenient reading of each key, settings that
// were turned off, non-finite numbers, and a fuzz run over damaged blobs.
#include "tests/StateTestSupport.h"
#include "tests/ProcessorProbe.h"
#include "tests/ClipDocumentProbe.h"

#include <chrono>
#include <functional>
#include <future>
#include <thread>

using namespace statetest;

namespace
{
juce::MemoryBlock variedBlob()
{
    Proc source;
    makeVaried (source);
    return save (source);
}
} // namespace

//==============================================================================
TEST (StateRoundTrip, SaveRestoreSaveGivesTheSameBlobAndTheSameSound)
{
    Proc a;
    makeVaried (a);
    const auto first = save (a);

    Proc b;
    restore (b, first);
    const auto second = save (b);

    EXPECT_EQ (first, second) << treeOf (first).toXmlString() << "\n---\n" << treeOf (second).toXmlString();
    EXPECT_EQ (pictureOf (a).differences (pictureOf (b)), "");

    const auto heardA = renderPhrase (a);
    const auto heardB = renderPhrase (b);
    ASSERT_EQ (heardA.size(), heardB.size());
    EXPECT_TRUE (heardA == heardB) << "restored instance renders differently";
    EXPECT_TRUE (allFinite (heardB));
    double energy = 0.0;
    for (float x : heardB)
        energy += (double) x * x;
    EXPECT_GT (energy, 1.0e-3) << "the phrase should be audible";
}

TEST (StateRoundTrip, FreshInstanceRoundTripsAndWritesTheWrapper)
{
    Proc a;
    const auto blob = save (a);
    ASSERT_GE (blob.getSize(), 9u);

    const auto* bytes = static_cast<const char*> (blob.getData());
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    EXPECT_EQ ((size_t) juce::ByteOrder::littleEndianInt (bytes + 4), blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);
    const juce::String text = juce::String::fromUTF8 (bytes + 8, (int) blob.getSize() - 9);
    EXPECT_FALSE (text.containsChar ('\n'));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <NolvBassSynth "));

    const auto tree = treeOf (blob);
    EXPECT_EQ (tree.getType().toString(), "NolvBassSynth");
    EXPECT_EQ (tree.getNumChildren(), (int) a.getParameters().size());
    for (auto key : { "midiLearn", "clipData", "uiScale", "uiTab", "presetTrim", "selPresetIndex", "selPresetName", "selPresetFile" })
        EXPECT_TRUE (tree.hasProperty (key)) << key;
    // Settings that are off leave their keys out.
    for (auto key : { "uiScaleChosen", "clipTrigger", "clipNoteSync", "clipTriplet", "clipScale", "clipSnap" })
        EXPECT_FALSE (tree.hasProperty (key)) << key;
    EXPECT_EQ (tree["selPresetName"].toString(), "INIT");

    Proc b;
    restore (b, blob);
    EXPECT_EQ (save (b), blob);
}

//==============================================================================
TEST (StateRejects, UnusableBlobsChangeNothingAtAll)
{
    const auto good = variedBlob();
    const auto* goodBytes = static_cast<const char*> (good.getData());

    auto withLength = [&] (int length)
    {
        juce::MemoryBlock b (good);
        putLittleEndian ((juce::uint32) length, static_cast<char*> (b.getData()) + 4);
        return b;
    };
    juce::MemoryBlock wrongMagic (good);
    static_cast<char*> (wrongMagic.getData())[0] ^= 0x01;

    juce::ValueTree otherTag ("SomethingElse");
    otherTag.copyPropertiesAndChildrenFrom (treeOf (good), nullptr);

    const struct { const char* what; juce::MemoryBlock blob; } cases[] = {
        { "empty", juce::MemoryBlock() },
        { "eight bytes", juce::MemoryBlock (goodBytes, 8) },
        { "header only plus zero", juce::MemoryBlock (goodBytes, 9) },
        { "wrong magic", wrongMagic },
        { "zero length", withLength (0) },
        { "negative length", withLength (-5) },
        { "not XML", wrapText ("this is not xml at all") },
        { "unclosed XML", wrapText ("<?xml version=\"1.0\"?> <NolvBassSynth uiTab=\"3\"><PARAM id=\"cutoff\"") },
        { "other tag", blobOf (otherTag) },
        { "document type", wrapText ("<!DOCTYPE x [<!ENTITY a \"b\">]><NolvBassSynth uiTab=\"3\" presetTrim=\"&a;\"/>") },
        { "deep nesting", wrapText ("<NolvBassSynth uiTab=\"3\">" + juce::String::repeatedString ("<a>", 5000)
                                    + juce::String::repeatedString ("</a>", 5000) + "</NolvBassSynth>") },
    };

    for (const auto& c : cases)
    {
        Proc p;
        makeVaried (p);
        p.uiSettings().tab = 1;
        p.midiLearn().deserialiseMidiLearn ("drive:20");
        const auto before = pictureOf (p);

        p.setStateInformation (c.blob.getData(), (int) c.blob.getSize());
        EXPECT_EQ (before.differences (pictureOf (p)), "") << c.what;
    }

    // A null pointer with a size is refused too.
    Proc p;
    const auto before = pictureOf (p);
    p.setStateInformation (nullptr, 100);
    EXPECT_EQ (before.differences (pictureOf (p)), "");
}

TEST (StateRestore, TagInOtherLetterCaseIsAcceptedAndWrittenBackInItsOwnCase)
{
    auto tree = treeOf (variedBlob());
    juce::ValueTree lower ("nolvbasssynth");
    lower.copyPropertiesAndChildrenFrom (tree, nullptr);
    lower.setProperty ("uiTab", 3, nullptr);
    lower.setProperty ("presetTrim", 2.0, nullptr);

    Proc p;
    restore (p, blobOf (lower));
    EXPECT_EQ (p.uiSettings().tab, 3);
    EXPECT_FLOAT_EQ (p.shared().presetTrim.load(), 2.0f);
    EXPECT_FLOAT_EQ (plain (p, "cutoff"), 1234.0f);
    EXPECT_EQ (p.apvts().state.getType().toString(), "NolvBassSynth");
    EXPECT_EQ (treeOf (save (p)).getType().toString(), "NolvBassSynth");
}

//==============================================================================
// Each case edits the XML of a varied state, restores it into an instance with its own settings
// and checks the outcome of one key.
TEST (StateRestore, KeysAreReadLeniently)
{
    const auto base = treeOf (variedBlob());

    struct Case
    {
        const char* what;
        std::function<void (juce::ValueTree&)> edit;
        std::function<void (Proc&)> check;
    };
    auto set = [] (const char* key, juce::var v) { return [key, v] (juce::ValueTree& t) { t.setProperty (key, v, nullptr); }; };
    auto drop = [] (const char* key) { return [key] (juce::ValueTree& t) { t.removeProperty (key, nullptr); }; };

    const Case cases[] = {
        { "no presetTrim", drop ("presetTrim"), [] (Proc& p) { EXPECT_FLOAT_EQ (p.shared().presetTrim.load(), 1.0f); } },
        { "presetTrim 12", set ("presetTrim", 12.0), [] (Proc& p) { EXPECT_FLOAT_EQ (p.shared().presetTrim.load(), 8.0f); } },
        // A trim that is no positive number would silence the instance: the restored preset's
        // trim plays instead.
        { "presetTrim -1", set ("presetTrim", -1.0), [] (Proc& p) { EXPECT_EQ (p.shared().presetTrim.load(), ProcessorProbe::presets (p)[7].trim); } },
        { "presetTrim text", set ("presetTrim", "loud"), [] (Proc& p) { EXPECT_EQ (p.shared().presetTrim.load(), ProcessorProbe::presets (p)[7].trim); } },
        { "presetTrim 0", set ("presetTrim", 0.0), [] (Proc& p) { EXPECT_EQ (p.shared().presetTrim.load(), ProcessorProbe::presets (p)[7].trim); } },
        { "presetTrim below a normal float", set ("presetTrim", "1e-40"), [] (Proc& p) { EXPECT_EQ (p.shared().presetTrim.load(), ProcessorProbe::presets (p)[7].trim); } },
        { "presetTrim text, no selection", [] (juce::ValueTree& t) { t.setProperty ("presetTrim", "", nullptr); t.removeProperty ("selPresetIndex", nullptr); },
          [] (Proc& p) { EXPECT_EQ (p.shared().presetTrim.load(), ProcessorProbe::presets (p)[2].trim); } },
        { "presetTrim text, the restored preset gone", [] (juce::ValueTree& t) { t.setProperty ("presetTrim", "", nullptr); t.setProperty ("selPresetName", "Gone", nullptr); },
          [] (Proc& p) { EXPECT_EQ (p.shared().presetTrim.load(), 1.0f); } },
        { "uiTab 7", set ("uiTab", 7), [] (Proc& p) { EXPECT_EQ (p.uiSettings().tab, 3); } },
        { "uiTab -2", set ("uiTab", -2), [] (Proc& p) { EXPECT_EQ (p.uiSettings().tab, 0); } },
        { "no uiTab", drop ("uiTab"), [] (Proc& p) { EXPECT_EQ (p.uiSettings().tab, 1); } },
        { "uiScale 0.1", set ("uiScale", 0.1), [] (Proc& p) { EXPECT_FLOAT_EQ (p.uiSettings().scale, 0.25f); EXPECT_TRUE (p.uiSettings().scaleChosen); } },
        { "uiScale 9", set ("uiScale", 9.0), [] (Proc& p) { EXPECT_FLOAT_EQ (p.uiSettings().scale, 5.0f); EXPECT_TRUE (p.uiSettings().scaleChosen); } },
        { "uiScale 1 not chosen", [] (juce::ValueTree& t) { t.setProperty ("uiScale", 1.0, nullptr); t.removeProperty ("uiScaleChosen", nullptr); },
          [] (Proc& p) { EXPECT_FLOAT_EQ (p.uiSettings().scale, 1.0f); EXPECT_FALSE (p.uiSettings().scaleChosen); } },
        { "uiScale 1 chosen", [] (juce::ValueTree& t) { t.setProperty ("uiScale", 1.0, nullptr); t.setProperty ("uiScaleChosen", "whatever", nullptr); },
          [] (Proc& p) { EXPECT_FLOAT_EQ (p.uiSettings().scale, 1.0f); EXPECT_TRUE (p.uiSettings().scaleChosen); } },
        { "no uiScale", [] (juce::ValueTree& t) { t.removeProperty ("uiScale", nullptr); t.removeProperty ("uiScaleChosen", nullptr); },
          [] (Proc& p) { EXPECT_FLOAT_EQ (p.uiSettings().scale, 2.0f); EXPECT_TRUE (p.uiSettings().scaleChosen); } },
        { "clipTrigger NOTE", set ("clipTrigger", "NOTE"), [] (Proc& p) { EXPECT_EQ (p.shared().clipTrigger.load(), 0); } },
        { "clipTrigger note", set ("clipTrigger", "note"), [] (Proc& p) { EXPECT_EQ (p.shared().clipTrigger.load(), 1); } },
        { "clipNoteSync bars", set ("clipNoteSync", "bars"), [] (Proc& p) { EXPECT_EQ (p.shared().clipNoteSync.load(), 0); } },
        { "no midiLearn", drop ("midiLearn"), [] (Proc& p) { for (int cc = 0; cc < 128; ++cc) EXPECT_EQ (p.midiLearn().boundTo (cc), -1); } },
        { "midiLearn", set ("midiLearn", "resonance:71"),
          [] (Proc& p) { EXPECT_EQ (p.midiLearn().serialiseMidiLearn(), "resonance:71"); } },
        { "clipData does not decode", set ("clipData", "1,2,3"), [] (Proc& p)
          {
              EXPECT_EQ (nolvclip::encode (ClipDocumentProbe::clip (p.clipDocument()), ClipDocumentProbe::patternIndex (p.clipDocument())), nolvclip::encode (nolvclip::patternClip (30), 30));
              EXPECT_EQ (p.clipDocument().snap(), 3);   // the view keys still apply
              EXPECT_TRUE (p.clipDocument().triplet());
              EXPECT_EQ (p.clipDocument().scaleType(), 5);
          } },
        { "no clipData", drop ("clipData"), [] (Proc& p) { EXPECT_EQ (ClipDocumentProbe::patternIndex (p.clipDocument()), 30); } },
        { "clipData index beyond the basslines", set ("clipData", "v3|1|400|0.24.33.90.0"), [] (Proc& p) { EXPECT_EQ (ClipDocumentProbe::patternIndex (p.clipDocument()), 105); } },
        { "selection by name", [] (juce::ValueTree& t) { t.setProperty ("selPresetIndex", 5, nullptr); t.setProperty ("selPresetName", "", nullptr); },
          [] (Proc& p) { EXPECT_EQ (ProcessorProbe::currentPreset (p).index(), -1); } },
        { "no selection keys", [] (juce::ValueTree& t) { t.removeProperty ("selPresetIndex", nullptr); },
          [] (Proc& p) { EXPECT_EQ (ProcessorProbe::currentPreset (p).index(), 2); EXPECT_EQ (ProcessorProbe::currentProgram (p), 2); } },
        { "unknown keys", set ("somethingNew", 42), [] (Proc& p) { EXPECT_EQ (p.uiSettings().tab, 2); } },
        // Integers the framework's reader negates into overflow (undefined behaviour): saturated.
        { "clipSnap INT_MIN", set ("clipSnap", "-2147483648"), [] (Proc& p) { EXPECT_EQ (p.clipDocument().snap(), 0); } },
        { "uiTab INT_MIN", set ("uiTab", "-2147483648"), [] (Proc& p) { EXPECT_EQ (p.uiSettings().tab, 0); } },
        { "clipTriplet INT_MIN", set ("clipTriplet", "-2147483648"), [] (Proc& p) { EXPECT_TRUE (p.clipDocument().triplet()); } },
        { "selPresetIndex INT_MIN", set ("selPresetIndex", "-2147483648"), [] (Proc& p) { EXPECT_EQ (ProcessorProbe::currentPreset (p).index(), 7); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto tree = base.createCopy();
        c.edit (tree);

        Proc p;
        p.selectPreset (2);
        p.uiSettings().tab = 1;
        p.uiSettings().scale = 2.0f;
        p.uiSettings().scaleChosen = true;
        p.midiLearn().deserialiseMidiLearn ("drive:20");
        p.clipDocument().applyClipPattern (30);
        restore (p, blobOf (tree));
        c.check (p);
    }
}

TEST (StateRestore, SelectionFollowsNamesAndSurvivesAMissingPreset)
{
    const auto base = treeOf (variedBlob());
    Proc reference;

    {
        // Index 5 with the name of factory preset 7: the name wins.
        auto tree = base.createCopy();
        tree.setProperty ("selPresetIndex", 5, nullptr);
        tree.setProperty ("selPresetName", ProcessorProbe::presets (reference)[7].name, nullptr);
        Proc p;
        restore (p, blobOf (tree));
        EXPECT_EQ (ProcessorProbe::currentPreset (p).index(), 7);
        EXPECT_EQ (ProcessorProbe::currentProgram (p), 7);
        EXPECT_EQ (ProcessorProbe::currentPreset (p).get().missingName, "");
    }
    {
        // A user preset file that is gone: no selection, and the name travels on.
        auto tree = base.createCopy();
        tree.setProperty ("selPresetIndex", 120, nullptr);
        tree.setProperty ("selPresetName", "Gone Bass", nullptr);
        tree.setProperty ("selPresetFile", "Gone Bass.nolvpreset", nullptr);
        Proc p;
        p.selectPreset (4);
        restore (p, blobOf (tree));
        EXPECT_EQ (ProcessorProbe::currentPreset (p).index(), -1);
        EXPECT_EQ (ProcessorProbe::currentProgram (p), 4);
        EXPECT_EQ (ProcessorProbe::currentPreset (p).get().missingName, "Gone Bass");

        const auto again = treeOf (save (p));
        EXPECT_EQ ((int) again["selPresetIndex"], -1);
        EXPECT_EQ (again["selPresetName"].toString(), "Gone Bass");
        EXPECT_EQ (again["selPresetFile"].toString(), "");
    }
}

// The writer starts from the last restored tree: keys written only while a setting is on must
// not bring the setting back after the user turned it off.
TEST (StateRestore, SettingsTurnedOffStayOff)
{
    Proc a;
    makeVaried (a);
    a.uiSettings().scale = 1.0f;   // chosen although at 1.0
    ASSERT_TRUE (a.uiSettings().scaleChosen);

    Proc b;
    restore (b, save (a));
    ASSERT_EQ (b.shared().clipTrigger.load(), 1);
    ASSERT_TRUE (b.uiSettings().scaleChosen);
    ASSERT_EQ (b.clipDocument().snap(), 3);

    b.shared().clipTrigger = 0;
    b.shared().clipNoteSync = 0;
    b.uiSettings().scaleChosen = false;
    b.clipDocument().setTriplet (false);
    b.clipDocument().setScaleType (0);
    b.clipDocument().setSnap (nolvclip::impliedGrid (ClipDocumentProbe::clip (b.clipDocument())));

    Proc c;
    restore (c, save (b));
    EXPECT_EQ (c.shared().clipTrigger.load(), 0);
    EXPECT_EQ (c.shared().clipNoteSync.load(), 0);
    EXPECT_FALSE (c.uiSettings().scaleChosen);
    EXPECT_FALSE (c.clipDocument().triplet());
    EXPECT_EQ (c.clipDocument().scaleType(), 0);
    EXPECT_EQ (c.clipDocument().snap(), nolvclip::impliedGrid (ClipDocumentProbe::clip (c.clipDocument())));
    // The scale root is not kept while no scale is shown.
    auto pb = pictureOf (b);
    pb.clipScaleRoot = c.clipDocument().scaleRoot();
    EXPECT_EQ (pb.differences (pictureOf (c)), "");
}

TEST (StateRestore, NonFiniteNumbersCountAsAbsent)
{
    auto tree = treeOf (variedBlob());
    const char* const poison[] = { "nan", "inf", "-inf", "1e39", "NaN", "-nan", "-3e4294967297", "1e4294967297" };
    int k = 0;
    for (auto child : tree)
        child.setProperty ("value", poison[k++ % 8], nullptr);
    tree.setProperty ("presetTrim", "nan", nullptr);
    tree.setProperty ("uiScale", "inf", nullptr);
    tree.setProperty ("uiTab", "nan", nullptr);
    tree.setProperty ("clipSnap", "nan", nullptr);

    Proc p;
    p.uiSettings().scale = 1.5f;
    p.uiSettings().scaleChosen = true;
    p.uiSettings().tab = 2;
    p.shared().presetTrim = 0.5f;
    makeVaried (p);   // parameters away from their defaults
    p.uiSettings().scale = 1.5f;
    p.uiSettings().tab = 2;
    restore (p, blobOf (tree));

    for (auto* ap : p.getParameters())
    {
        auto* r = dynamic_cast<juce::RangedAudioParameter*> (ap);
        ASSERT_NE (r, nullptr);
        EXPECT_TRUE (std::isfinite (r->getValue())) << r->paramID;
        EXPECT_NEAR (r->getValue(), r->getDefaultValue(), 1.0e-6f) << r->paramID;
    }
    EXPECT_EQ (p.shared().presetTrim.load(), ProcessorProbe::presets (p)[7].trim);   // the restored preset's own
    EXPECT_FLOAT_EQ (p.uiSettings().scale, 1.5f);
    EXPECT_EQ (p.uiSettings().tab, 2);
    EXPECT_TRUE (allFinite (renderPhrase (p, 44100.0, 512, 20)));

    // The next save writes only finite numbers.
    const auto saved = treeOf (save (p));
    for (const auto& child : saved)
        EXPECT_TRUE (std::isfinite ((double) child["value"])) << child["id"].toString() << " " << child["value"].toString();
    for (auto key : { "presetTrim", "uiScale" })
        EXPECT_TRUE (std::isfinite ((double) saved[key])) << key;
}

TEST (StateRestore, MissingParameterTakesItsDefault)
{
    auto tree = treeOf (variedBlob());
    for (auto id : { "lfoSync", "cutoff" })
        tree.removeChild (tree.getChildWithProperty ("id", id), nullptr);
    // A PARAM without a value also takes the default.
    tree.getChildWithProperty ("id", "delayMix").removeProperty ("value", nullptr);

    Proc p;
    makeVaried (p);
    ASSERT_NE (plain (p, "lfoSync"), defaultPlain (p, "lfoSync"));
    restore (p, blobOf (tree));

    for (auto id : { "lfoSync", "cutoff", "delayMix" })
        EXPECT_NEAR (plain (p, id), defaultPlain (p, id), 1.0e-4f * (1.0f + std::abs (defaultPlain (p, id)))) << id;
    EXPECT_FLOAT_EQ (plain (p, "resonance"), 2.5f);
    EXPECT_EQ (treeOf (save (p)).getNumChildren(), (int) p.getParameters().size());
}

//==============================================================================

// Damaged and random blobs: nothing may crash, and no value may leave its range or stop being
// finite, whatever the blob holds.
TEST (StateFuzz, RandomAndMutatedBlobsLeaveEverythingSane)
{
    juce::Random rng (20240611);
    const auto good = variedBlob();
    const juce::String goodText = treeOf (good).toXmlString (juce::XmlElement::TextFormat().singleLine());

    Proc p;
    int accepted = 0;
    for (int n = 0; n < 3000; ++n)
    {
        juce::MemoryBlock blob;
        switch (n % 5)
        {
            case 0:   // random bytes, half of them behind a valid magic
            {
                const int size = rng.nextInt (64);
                blob.setSize ((size_t) size);
                for (int i = 0; i < size; ++i)
                    static_cast<juce::uint8*> (blob.getData())[i] = (juce::uint8) rng.nextInt (256);
                if (size >= 8 && rng.nextBool())
                    putLittleEndian (0x21324356u, blob.getData());
                break;
            }
            case 1:   // the good blob with bytes flipped
            {
                blob = good;
                auto* b = static_cast<juce::uint8*> (blob.getData());
                for (int k = rng.nextInt (8) + 1; --k >= 0;)
                    b[rng.nextInt ((int) blob.getSize())] ^= (juce::uint8) (1 << rng.nextInt (8));
                break;
            }
            case 2:   // the good blob cut short, length left as it was
            {
                blob = good;
                blob.setSize ((size_t) rng.nextInt ((int) good.getSize()));
                break;
            }
            default:  // attribute values swapped for hostile tokens
            {
                juce::String text = goodText;
                for (int k = rng.nextInt (12) + 1; --k >= 0;)
                {
                    const int at = text.indexOf (rng.nextInt (text.length()), "=\"");
                    if (at < 0)
                        continue;
                    const int end = text.indexOfChar (at + 2, '"');
                    if (end < 0)
                        continue;
                    text = text.replaceSection (at + 2, end - at - 2, randomToken (rng).replace ("&", "&amp;").replace ("\"", "&quot;").replace ("<", "&lt;"));
                }
                blob = wrapText (text);
                break;
            }
        }

        p.shared().presetTrim = 5.5f;   // every blob that is taken sets the trim to something else
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        if (p.shared().presetTrim.load() != 5.5f)
            ++accepted;
        expectSane (p, n);
        if (HasFatalFailure())
            return;
    }

    // The hostile values reached the reader inside well-formed blobs, not only broken ones.
    EXPECT_GT (accepted, 1000);
    EXPECT_TRUE (allFinite (renderPhrase (p, 44100.0, 256, 40)));
}

//==============================================================================
// A host thread saving and restoring state while the message thread saves user presets, selects
// presets and loads clips: each side sees whole values, and nothing crashes.
TEST (StateThreads, HostStateCallsDoNotRaceTheEditorsChanges)
{
    ScratchDataFolder scratch;
    Proc p;
    makeVaried (p);
    const auto blob = save (p);

    std::atomic<bool> stop { false };
    std::atomic<int> hostRounds { 0 };
    std::thread host ([&]
    {
        while (! stop.load())
        {
            auto b = save (p);
            const auto tree = treeOf (b);
            // Whatever moment it caught, the blob is whole and names a real selection.
            if (! tree.isValid() || ! tree.hasProperty ("selPresetName"))
                ADD_FAILURE() << "torn state";
            restore (p, blob);
            ++hostRounds;
        }
    });

    for (int i = 0; i < 24; ++i)
    {
        if (i % 4 == 0)
            p.saveUserPreset ("Thread " + juce::String (i % 7));
        p.selectPreset (i % 9);
        p.clipDocument().applyClipPattern (i);
        p.selectPreset ((int) ProcessorProbe::presets (p).size() - 1);
    }
    while (hostRounds.load() < 5)
        std::this_thread::yield();
    stop = true;
    host.join();

    expectSane (p, 0);
    EXPECT_EQ (ProcessorProbe::presets (p).size(), (size_t) ProcessorProbe::factoryCount (p) + 6);   // "Thread 0, 4, 1, 5, 2, 6"
}

// The editor's poll shows the current preset, or the name of a restored one that is gone, while a
// host thread restores states and changes programs: it reads the selection as one whole value.
TEST (StateThreads, TheSelectionIsReadWholeWhileAHostThreadChangesIt)
{
    Proc source;
    auto gone = treeOf (save (source));
    gone.setProperty ("selPresetIndex", -1, nullptr);
    gone.setProperty ("selPresetName", "A Preset That Is Gone", nullptr);
    const auto goneBlob = blobOf (gone);

    Proc p;
    std::atomic<bool> stop { false };
    std::thread host ([&]
    {
        for (int i = 0; ! stop.load(); ++i)
        {
            if (i % 2 == 0)
                restore (p, goneBlob);
            else
                p.setCurrentProgram (1 + i % 9);
        }
    });

    int sawGone = 0, sawListed = 0;
    for (int i = 0; i < 4000 && (sawGone < 20 || sawListed < 20); ++i)
    {
        const auto selection = ProcessorProbe::currentPreset (p).get();
        const int index = selection.index;
        const auto& name = selection.missingName;
        if (index < 0)
        {
            ++sawGone;
            EXPECT_TRUE (name.isEmpty() || name == "A Preset That Is Gone") << name;
        }
        else
        {
            ++sawListed;
            EXPECT_LT (index, (int) ProcessorProbe::presets (p).size());
        }
        std::this_thread::yield();
    }
    stop = true;
    host.join();
    EXPECT_GT (sawGone + sawListed, 0);
}

// A learned controller's value reaches the parameter state from the message thread's poll, and a
// host thread may write the state while the poll is telling it: the poll has taken the value off
// its list but the parameter state has not heard it yet. The state written carries the value all
// the same. The poll is held at that point by a listener of the parameter (the framework calls a
// parameter's listeners last-added first, so it runs before the parameter state's) until the
// host's save is over; the save must not wait for the poll, which may itself be waiting for the
// host (a VST3 host's answer to a value told on the message thread can need a lock its saving
// thread holds).
TEST (StateThreads, ALearnedValueIsInAStateWrittenWhileThePollIsTellingIt)
{
    Proc p;
    p.midiLearn().deserialiseMidiLearn ("cutoff:74");
    const float before = plain (p, "cutoff");
    p.midiLearn().learnOrApplyController (74, 100);   // as the render thread applies it
    const float learned = plain (p, "cutoff");
    ASSERT_NE (learned, before);

    struct HoldThePoll final : juce::AudioProcessorParameter::Listener
    {
        std::promise<void> reached;
        std::promise<void> saved;
        std::future<void> savedSeen = saved.get_future();
        std::atomic<bool> first { true };
        bool saveFinished = false;
        void parameterValueChanged (int, float) override
        {
            if (! first.exchange (false))
                return;
            reached.set_value();
            // A generous cap, only so that a save that waits for the poll fails instead of hanging.
            saveFinished = savedSeen.wait_for (std::chrono::seconds (10)) == std::future_status::ready;
        }
        void parameterGestureChanged (int, bool) override {}
    } hold;
    auto& cutoff = param (p, "cutoff");
    cutoff.addListener (&hold);

    std::thread poll ([&] { p.midiLearn().publishLearnedValues(); });
    hold.reached.get_future().wait();
    const auto written = treeOf (save (p));   // this thread is the host's
    hold.saved.set_value();
    poll.join();
    cutoff.removeListener (&hold);

    EXPECT_TRUE (hold.saveFinished) << "the host's save waited for the poll";
    const auto child = written.getChildWithProperty ("id", "cutoff");
    ASSERT_TRUE (child.isValid());
    EXPECT_EQ ((float) child.getProperty ("value"), learned) << "the state was written with " << (float) child.getProperty ("value") << ", not the learned " << learned;
    EXPECT_EQ (plain (p, "cutoff"), learned);
}

// Blobs that would load one value and save another are refused as a whole: two attributes of one
// name (not well-formed XML), and two children carrying one parameter id (the value-tree state
// binds the parameter to one of them and writes both back).
TEST (StateReading, BlobsThatWouldLoadOneValueAndSaveAnotherAreRefused)
{
    nolvprocessor::NolvBassSynthAudioProcessor proc;
    auto* decay = proc.apvts().getParameter ("ampDecCrv");
    ASSERT_NE (decay, nullptr);
    const float before = decay->getValue();

    juce::MemoryBlock good;
    proc.getStateInformation (good);
    auto xml = juce::AudioProcessor::getXmlFromBinary (good.getData(), (int) good.getSize());
    ASSERT_NE (xml, nullptr);
    const auto text = xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    const auto tag = juce::String ("id=\"ampDecCrv\" value=\"");
    ASSERT_TRUE (text.contains (tag));

    const struct { const char* what; juce::String text; } cases[] = {
        { "attribute given twice", text.replace (tag, "id=\"ampDecCrv\" value=\"5\" value=\"") },
        { "parameter given twice", text.replace ("<PARAM " + tag, "<PARAM id=\"ampDecCrv\" value=\"0.5\"/><PARAM " + tag) },
        { "parameter id on another element too", text.replace ("<PARAM " + tag, "<OTHER id=\"ampDecCrv\" value=\"0.5\"/><PARAM " + tag) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_NE (c.text, text);
        juce::MemoryBlock bad;
        juce::MemoryOutputStream out (bad, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) c.text.getNumBytesAsUTF8() + 1);
        out << c.text;
        out.writeByte (0);
        out.flush();

        EXPECT_FALSE (proc.restoreState (bad.getData(), (int) bad.getSize()));
        EXPECT_EQ (decay->getValue(), before);

        juce::MemoryBlock after;
        proc.getStateInformation (after);
        EXPECT_EQ (after, good);
    }
}

