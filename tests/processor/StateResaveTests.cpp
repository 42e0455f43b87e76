// States that once lost or changed values when loaded and saved again (tests/data/resave): a
// preset trim that is no number, a clip text of a newer version, parameter children spelled in
// lower case, an exponent beyond an int, and a new instance's state from before new instances
// played INIT. Each is loaded into a fresh instance as a host would,
// listened to where it matters, and saved again; what it carried must still be there.
#include "tests/StateTestSupport.h"
#include "tests/ProcessorProbe.h"
#include "tests/ClipDocumentProbe.h"

#include <functional>

using namespace statetest;

namespace
{
juce::MemoryBlock resaveData (const char* name)
{
    juce::MemoryBlock data;
    const auto file = juce::File (NOLV_SOURCE_DIR).getChildFile ("tests/data/resave").getChildFile (name);
    EXPECT_TRUE (file.loadFileAsData (data)) << file.getFullPathName();
    return data;
}

float rms (const std::vector<float>& v)
{
    double sum = 0.0;
    for (float x : v)
        sum += (double) x * x;
    return v.empty() ? 0.0f : (float) std::sqrt (sum / (double) v.size());
}

// The plain value a parameter takes from text the plug-in wrote (finite, ordinary numbers only).
float takenValue (Proc& p, const juce::String& id, const juce::String& text)
{
    auto& r = param (p, id);
    return r.convertFrom0to1 (r.convertTo0to1 ((float) text.getDoubleValue()));
}

const juce::var& clipDataOf (const juce::ValueTree& t)
{
    return t.getProperty ("clipData");
}
} // namespace

TEST (StateResave, WhatAStateCarriesSurvivesLoadingAndSavingAgain)
{
    struct Case
    {
        const char* file;
        std::function<void (Proc& loaded, const juce::ValueTree& source, const juce::ValueTree& resaved)> check;
    };

    // A trim that is not a positive number plays at the selected preset's level (INIT here)
    // instead of silence, and that level is what the next save writes.
    auto trimFallsBack = [] (Proc& p, const juce::ValueTree&, const juce::ValueTree& resaved)
    {
        const float expected = ProcessorProbe::presets (p)[0].trim;
        ASSERT_GT (expected, 0.0f);
        EXPECT_EQ (p.shared().presetTrim.load(), expected);
        EXPECT_EQ ((float) (double) resaved["presetTrim"], expected);
        EXPECT_GT (rms (renderPhrase (p)), 0.01f) << "the instance is silent";
    };

    const Case cases[] = {
        { "trim_text.state", trimFallsBack },
        { "trim_empty.state", trimFallsBack },
        { "future_clip_v4.state", [] (Proc& p, const juce::ValueTree& source, const juce::ValueTree& resaved)
          {
              // Nothing of a newer form is played as if it were this version's.
              EXPECT_EQ (ClipDocumentProbe::clip (p.clipDocument()).count, 0);
              EXPECT_EQ (clipDataOf (resaved).toString(), clipDataOf (source).toString());
          } },
        { "future_clip_v3_bars8.state", [] (Proc& p, const juce::ValueTree& source, const juce::ValueTree& resaved)
          {
              // Played as far as this version reads it: the note at the start of a four-bar clip.
              EXPECT_EQ (ClipDocumentProbe::clip (p.clipDocument()).bars, 4);
              ASSERT_EQ (ClipDocumentProbe::clip (p.clipDocument()).count, 1);
              EXPECT_EQ (ClipDocumentProbe::clip (p.clipDocument()).notes[0].pitch, 36);
              EXPECT_EQ (clipDataOf (resaved).toString(), clipDataOf (source).toString());
          } },
        { "param_lower_tag.state", [] (Proc& p, const juce::ValueTree& source, const juce::ValueTree& resaved)
          {
              ASSERT_GT (source.getNumChildren(), 100);
              int awayFromDefault = 0;
              juce::StringArray notLoaded, notSaved;
              for (const auto& child : source)
              {
                  const auto id = child["id"].toString();
                  const float expected = takenValue (p, id, child["value"].toString());
                  const float tolerance = 1.0e-4f * (1.0f + std::abs (expected));
                  if (std::abs (plain (p, id) - expected) > tolerance)
                      notLoaded.add (id);
                  const auto saved = resaved.getChildWithProperty ("id", id);
                  if (! saved.isValid() || std::abs ((float) (double) saved["value"] - expected) > tolerance)
                      notSaved.add (id);
                  awayFromDefault += std::abs (expected - defaultPlain (p, id)) > 1.0e-3f ? 1 : 0;
              }
              EXPECT_GT (awayFromDefault, 50) << "the state should be far from the defaults";
              EXPECT_TRUE (notLoaded.isEmpty()) << "values not loaded: " << notLoaded.joinIntoString (" ");
              EXPECT_TRUE (notSaved.isEmpty()) << "values not saved again: " << notSaved.joinIntoString (" ");
          } },
        { "fresh_before_init.state", [] (Proc&, const juce::ValueTree& source, const juce::ValueTree& resaved)
          {
              // Saved by a host from a new instance, clip switched on, when new instances still
              // held the layout's defaults: a session reopened now plays and saves exactly that,
              // not INIT, and no default comes back a rounding away.
              ASSERT_GT (source.getNumChildren(), 100);
              EXPECT_EQ (resaved["presetTrim"].toString(), source["presetTrim"].toString());
              juce::StringArray changed;
              for (const auto& child : source)
              {
                  const auto saved = resaved.getChildWithProperty ("id", child["id"]);
                  if (! saved.isValid() || saved["value"].toString() != child["value"].toString())
                      changed.add (child["id"].toString() + " " + child["value"].toString() + " -> " + saved["value"].toString());
              }
              EXPECT_TRUE (changed.isEmpty()) << changed.joinIntoString ("; ");
          } },
        { "exponent_overflow.state", [] (Proc& p, const juce::ValueTree&, const juce::ValueTree& resaved)
          {
              // 3e-4294967295 is too small for a double: 0, clamped to the cutoff's minimum as "0"
              // is (the framework's own reader read 30), and saved again as that.
              const auto minimum = p.apvts().getParameterRange ("cutoff").start;
              EXPECT_EQ (plain (p, "cutoff"), minimum);
              const auto saved = resaved.getChildWithProperty ("id", "cutoff");
              ASSERT_TRUE (saved.isValid());
              EXPECT_EQ ((float) (double) saved["value"], minimum);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        const auto blob = resaveData (c.file);
        Proc p;
        ASSERT_TRUE (p.restoreState (blob.getData(), (int) blob.getSize()));
        const auto first = save (p);
        const auto resaved = treeOf (first);
        ASSERT_TRUE (resaved.isValid());

        // The source as the plug-in wrote it (the test's own reading; nothing here overflows).
        juce::ValueTree source;
        if (juce::String (c.file) != "exponent_overflow.state")
            source = treeOf (blob);
        c.check (p, source, resaved);

        // And from then on, loading and saving changes nothing.
        Proc again;
        ASSERT_TRUE (again.restoreState (first.getData(), (int) first.getSize()));
        EXPECT_EQ (pictureOf (again).differences (pictureOf (p)), "");
        EXPECT_EQ (save (again), first);
    }
}

// A clip text this version cannot hold whole is what a save writes for as long as the clip is the
// one read from it, in the state and in a user preset; once the clip changes, the clip as it is
// now is saved. The grid key is written against the grid a reader of the saved text starts from.
TEST (StateResave, AKeptClipTextGivesWayOnceTheClipChanges)
{
    ScratchDataFolder scratch;
    const auto v4 = resaveData ("future_clip_v4.state");
    const auto futureText = clipDataOf (treeOf (v4)).toString();
    auto savedClip = [] (Proc& p) { return clipDataOf (treeOf (save (p))).toString(); };

    Proc p;
    ASSERT_TRUE (p.restoreState (v4.getData(), (int) v4.getSize()));
    ASSERT_EQ (savedClip (p), futureText);

    // A user preset carries it on too, and loads as the state did.
    ASSERT_TRUE (p.saveUserPreset ("Future Clip"));
    Proc reader;
    reader.selectPreset ((int) ProcessorProbe::presets (reader).size() - 1);
    EXPECT_EQ (ClipDocumentProbe::clip (reader.clipDocument()).count, 0);
    EXPECT_EQ (savedClip (reader), futureText);

    // A note drawn: the new clip is saved. Undone: the clip is again the one read, and so is the text.
    {
        nolvclip::ClipDocument::EditSession gesture (p.clipDocument());   // one edit gesture, as the clip page makes it
        gesture.drawNote (96, 24, 40);
        gesture.end();
    }
    const auto drawn = savedClip (p);
    EXPECT_EQ (drawn, nolvclip::encode (ClipDocumentProbe::clip (p.clipDocument()), ClipDocumentProbe::patternIndex (p.clipDocument())));
    EXPECT_NE (drawn, futureText);
    ASSERT_TRUE (p.clipDocument().undoClip());
    EXPECT_EQ (savedClip (p), futureText);

    // A bassline chosen, or another state's clip loaded: gone for good.
    p.clipDocument().applyClipPattern (3);
    EXPECT_EQ (savedClip (p), nolvclip::encode (nolvclip::patternClip (3), 3));
    ASSERT_TRUE (p.restoreState (v4.getData(), (int) v4.getSize()));
    Proc other;
    other.clipDocument().applyClipPattern (9);
    restore (p, save (other));
    EXPECT_EQ (savedClip (p), nolvclip::encode (nolvclip::patternClip (9), 9));

    // The grid the user picks survives the kept text: each of the four, for both kinds of text.
    for (const char* file : { "future_clip_v4.state", "future_clip_v3_bars8.state" })
    {
        const auto blob = resaveData (file);
        for (int grid = 0; grid <= 3; ++grid)
        {
            SCOPED_TRACE (juce::String (file) + " grid " + juce::String (grid));
            Proc a;
            ASSERT_TRUE (a.restoreState (blob.getData(), (int) blob.getSize()));
            a.clipDocument().setSnap (grid);
            Proc b;
            restore (b, save (a));
            EXPECT_EQ (b.clipDocument().snap(), grid);
            EXPECT_EQ (save (b), save (a));
        }
    }
}

// Parameter children are read as the value-tree state binds them (by their id, whatever the tag's
// letter case or name): the values load, and the next save keeps them. Never loaded and then reset.
TEST (StateResave, ParameterChildrenAreReadAsTheyAreBound)
{
    const auto blob = resaveData ("param_lower_tag.state");
    auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    ASSERT_NE (xml, nullptr);
    const auto text = xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    ASSERT_TRUE (text.contains ("<param id=\"cutoff\" value=\"6672.6005859375\"/>"));

    const struct { const char* what; juce::String text; } cases[] = {
        { "lower case", text },
        { "mixed case", text.replace ("<param ", "<Param ") },
        { "as written", text.replace ("<param ", "<PARAM ") },
        { "one under another tag", text.replace ("<param id=\"cutoff\"", "<setting id=\"cutoff\"") },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Proc p;
        const auto variant = wrapText (c.text);
        ASSERT_TRUE (p.restoreState (variant.getData(), (int) variant.getSize()));
        EXPECT_NEAR (plain (p, "cutoff"), 6672.6f, 0.01f);
        EXPECT_NEAR (plain (p, "resonance"), takenValue (p, "resonance", treeOf (blob).getChildWithProperty ("id", "resonance")["value"].toString()), 1.0e-4f);

        Proc again;
        restore (again, save (p));
        EXPECT_EQ (pictureOf (again).differences (pictureOf (p)), "");
        EXPECT_EQ (save (again), save (p));
    }
}
