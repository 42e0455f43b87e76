// Replays the committed fuzz corpora (tests/fuzz/corpus/<target>/) through the same entry points
// the libFuzzer executables use, so every ordinary test run re-checks them, including the files
// kept from crashes found by fuzzing.
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include "processor/PluginProcessor.h"
#include "tests/fuzz/FuzzTargets.h"

namespace
{
struct FuzzTarget
{
    const char* folder;
    int (*fn) (const uint8_t*, size_t);
};

const FuzzTarget kTargets[] = {
    { "state_blob", fuzzStateBlob },
    { "user_preset", fuzzUserPreset },
    { "clip_text", fuzzClipText },
    { "midi_learn", fuzzMidiLearnText },
    { "param_text", fuzzParamText },
    { "midi_file", fuzzMidiFile },
};

// Names the target in test output instead of dumping the struct's bytes.
void PrintTo (const FuzzTarget& target, std::ostream* os) { *os << target.folder; }

class FuzzCorpus : public ::testing::TestWithParam<FuzzTarget>
{
protected:
    void SetUp() override
    {
        nolvfuzz::setFailureHandler ([] (const char* what) { ADD_FAILURE() << what; });
    }
    void TearDown() override { nolvfuzz::setFailureHandler (nullptr); }
};

TEST_P (FuzzCorpus, EveryFileReplaysCleanly)
{
    const auto folder = juce::File (NOLV_SOURCE_DIR).getChildFile ("tests/fuzz/corpus").getChildFile (GetParam().folder);
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*");
    files.sort();
    // A corpus that went missing would otherwise pass silently.
    ASSERT_GE (files.size(), 3) << folder.getFullPathName();

    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        GetParam().fn (static_cast<const uint8_t*> (bytes.getData()), bytes.getSize());
    }
}

INSTANTIATE_TEST_SUITE_P (Targets, FuzzCorpus, ::testing::ValuesIn (kTargets),
                          [] (const ::testing::TestParamInfo<FuzzTarget>& target) { return std::string (target.param.folder); });
} // namespace

//==============================================================================
// Writes the state-blob and preset-file seeds from a real processor, so that they follow the
// parameter layout. Disabled: run it by hand after the layout or the state format changes,
//   build/tests/nolv_tests --gtest_also_run_disabled_tests --gtest_filter='FuzzCorpusSeeds.*'
// and review the diff of tests/fuzz/corpus before committing it.
namespace
{
juce::MemoryBlock blobOfXml (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

// Each seed: a name and what to do to the saved state's XML.
struct SeedEdit
{
    const char* name;
    void (*edit) (juce::XmlElement&);
};

void setParam (juce::XmlElement& xml, const char* id, const char* value)
{
    for (auto* child : xml.getChildWithTagNameIterator ("PARAM"))
        if (child->getStringAttribute ("id") == id)
            child->setAttribute ("value", value);
}

const SeedEdit kSeedEdits[] = {
    { "default", [] (juce::XmlElement&) {} },
    { "varied", [] (juce::XmlElement& x)
      {
          setParam (x, "cutoff", "2400");
          setParam (x, "resonance", "11.5");
          setParam (x, "unisonVoices", "5");
          setParam (x, "delayDiv", "7");
          setParam (x, "eqGain3", "-9.5");
          x.setAttribute ("midiLearn", "cutoff:74,resonance:71,drive:20");
          x.setAttribute ("clipData", "v3|2|7|0.24.40.90.1;48.12.43.100.2;96.72.45.60.3;384.96.28.1.0");
          x.setAttribute ("clipSnap", 2);
          x.setAttribute ("uiScale", 1.5);
          x.setAttribute ("uiTab", 2);
          x.setAttribute ("presetTrim", 0.71);
          x.setAttribute ("clipTrigger", "note");
          x.setAttribute ("clipNoteSync", "bar");
          x.setAttribute ("selPresetIndex", 5);
      } },
    { "legacy-clip-user-selection", [] (juce::XmlElement& x)
      {
          x.setAttribute ("clipData", "12,2,33,-1,36,-1,40,-1,-1,45,33,-1,36,-1,40,-1,-1,45,"
                                      "33,-1,36,-1,40,-1,-1,45,33,-1,36,-1,40,-1,-1,45,"
                                      "2,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,3,1,1,1,1,1,1,1,1,1,1,1,1,1,1,4");
          x.setAttribute ("selPresetIndex", 140);
          x.setAttribute ("selPresetName", "My Bass");
          x.setAttribute ("selPresetFile", "My Bass.nolvpreset");
      } },
    { "other-case-tag-and-hostile-values", [] (juce::XmlElement& x)
      {
          x.setTagName ("nolvbasssynth");
          setParam (x, "cutoff", "nan");
          setParam (x, "output", "inf");
          setParam (x, "pan", "-1e39");
          setParam (x, "octave", "99");
          x.setAttribute ("presetTrim", "1e400");
          x.setAttribute ("uiScale", "-inf");
          x.setAttribute ("uiTab", "-2147483649");
          x.setAttribute ("midiLearn", "cutoff:64,:5,resonance:-3,drive:128,,reverb:0x10");
          x.setAttribute ("clipData", "v3|3|-5|99999.-1.300.0.255;;a.b.c.d.e");
      } },
    { "few-params", [] (juce::XmlElement& x)
      {
          while (x.getNumChildElements() > 3)
              x.removeChildElement (x.getChildElement (3), true);
          x.addChildElement (new juce::XmlElement ("UNKNOWN"));
      } },
};
} // namespace

TEST (FuzzCorpusSeeds, DISABLED_WriteStateAndPresetSeeds)
{
    const auto corpus = juce::File (NOLV_SOURCE_DIR).getChildFile ("tests/fuzz/corpus");
    nolvprocessor::NolvBassSynthAudioProcessor p;
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    auto base = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (base, nullptr);

    const auto stateDir = corpus.getChildFile ("state_blob");
    const auto presetDir = corpus.getChildFile ("user_preset");
    stateDir.createDirectory();
    presetDir.createDirectory();

    for (const auto& seed : kSeedEdits)
    {
        juce::XmlElement xml (*base);
        seed.edit (xml);
        const auto blob = blobOfXml (xml);
        ASSERT_TRUE (stateDir.getChildFile (juce::String (seed.name) + ".bin").replaceWithData (blob.getData(), blob.getSize()));

        // A preset file is the same XML as plain text, with the name it is listed under.
        xml.setAttribute ("presetName", juce::String ("Seed ") + seed.name);
        for (const auto* key : { "selPresetIndex", "selPresetName", "selPresetFile", "uiScaleChosen" })
            xml.removeAttribute (key);
        ASSERT_TRUE (presetDir.getChildFile (juce::String (seed.name) + ".nolvpreset").replaceWithText (xml.toString()));
    }

    // Damaged wrappers: cut short with the length left as it was, and a wrong magic number.
    auto cut = saved;
    cut.setSize (saved.getSize() / 2);
    ASSERT_TRUE (stateDir.getChildFile ("cut-short.bin").replaceWithData (cut.getData(), cut.getSize()));
    auto wrongMagic = saved;
    static_cast<char*> (wrongMagic.getData())[0] ^= 0x20;
    ASSERT_TRUE (stateDir.getChildFile ("wrong-magic.bin").replaceWithData (wrongMagic.getData(), wrongMagic.getSize()));
}
