// States that once lost or changed values when loaded and saved again (tests/data/resave): a
// preset trim that is no number, a clip text of a newer version, parameter children spelled in
// lower case, and an exponent beyond an int. Each is loaded into a fresh instance as a host would,
// listened to where it matters, and saved again; what it carried must still be there.
#include "tests/StateTestSupport.h"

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
        const float expected = p.presets[0].trim;
        ASSERT_GT (expected, 0.0f);
        EXPECT_EQ (p.shared.presetTrim.load(), expected);
        EXPECT_EQ ((float) (double) resaved["presetTrim"], expected);
        EXPECT_GT (rms (renderPhrase (p)), 0.01f) << "the instance is silent";
    };

    const Case cases[] = {
        { "trim_text.state", trimFallsBack },
        { "trim_empty.state", trimFallsBack },
        { "future_clip_v4.state", [] (Proc& p, const juce::ValueTree& source, const juce::ValueTree& resaved)
          {
              // Nothing of a newer form is played as if it were this version's.
              EXPECT_EQ (p.clipDocument.clip.count, 0);
              EXPECT_EQ (clipDataOf (resaved).toString(), clipDataOf (source).toString());
          } },
        { "future_clip_v3_bars8.state", [] (Proc& p, const juce::ValueTree& source, const juce::ValueTree& resaved)
          {
              // Played as far as this version reads it: the note at the start of a four-bar clip.
              EXPECT_EQ (p.clipDocument.clip.bars, 4);
              ASSERT_EQ (p.clipDocument.clip.count, 1);
              EXPECT_EQ (p.clipDocument.clip.notes[0].pitch, 36);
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
        { "exponent_overflow.state", [] (Proc& p, const juce::ValueTree&, const juce::ValueTree& resaved)
          {
              // 3e-4294967295 is beyond a double: refused, so the cutoff keeps its default.
              EXPECT_EQ (plain (p, "cutoff"), defaultPlain (p, "cutoff"));
              EXPECT_EQ ((float) (double) resaved.getChildWithProperty ("id", "cutoff")["value"], defaultPlain (p, "cutoff"));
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
