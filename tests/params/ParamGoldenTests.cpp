// tests/data/parameters.tsv is the one golden list of the parameters: what a host sees (index, ID,
// name, default text, automation flag, version hint) and what the layout is made of (short name,
// class, range, skew, default). The in-process layout is checked against every column here; the
// host tests check the built VST3 and LV2 against the host-visible ones. Regenerate after an
// intended layout change with NOLV_UPDATE_GOLDEN=1, and review the diff.
#include <gtest/gtest.h>

#include "params/ParamClasses.h"
#include "params/ParamIds.h"
#include "processor/PluginProcessor.h"

namespace
{
const char* const kHeader = "# index\tID\tname\tdefault text\tautomatable\tversion hint\tshort name\tclass\tstart\tend\tskew\tdefault";

juce::String classLetter (juce::RangedAudioParameter* p)
{
    if (dynamic_cast<nolvparams::NolvFloatParam*> (p) != nullptr) return "F";
    if (dynamic_cast<nolvparams::NolvIntParam*> (p) != nullptr) return "I";
    if (dynamic_cast<nolvparams::NolvSwitchParameter*> (p) != nullptr) return "S";
    if (dynamic_cast<juce::AudioParameterChoice*> (p) != nullptr) return "C";
    return "?";
}

juce::String shortNameOf (juce::RangedAudioParameter* p)
{
    if (auto* f = dynamic_cast<nolvparams::NolvFloatParam*> (p)) return f->getShortName();
    if (auto* i = dynamic_cast<nolvparams::NolvIntParam*> (p)) return i->getShortName();
    if (auto* s = dynamic_cast<nolvparams::NolvSwitchParameter*> (p)) return s->getShortName();
    return {};
}

juce::String number (double v) { return juce::String (v, 9).trimCharactersAtEnd ("0").trimCharactersAtEnd ("."); }

juce::StringArray rowsOf (nolvprocessor::NolvBassSynthAudioProcessor& proc)
{
    juce::StringArray rows;
    rows.add (kHeader);
    const auto& params = proc.getParameters();
    for (int i = 0; i < params.size(); ++i)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        if (p == nullptr)
            continue;
        const auto& range = p->getNormalisableRange();
        rows.add (juce::String (i) + '\t' + p->paramID + '\t' + p->getName (1024) + '\t'
                  + p->getText (p->getDefaultValue(), 1024) + '\t' + (p->isAutomatable() ? "1" : "0")
                  + '\t' + juce::String (p->getVersionHint()) + '\t' + shortNameOf (p) + '\t' + classLetter (p)
                  + '\t' + number (range.start) + '\t' + number (range.end) + '\t' + number (range.skew)
                  + '\t' + number (p->convertFrom0to1 (p->getDefaultValue())));
    }
    return rows;
}

juce::File goldenFile() { return juce::File (NOLV_SOURCE_DIR).getChildFile ("tests/data/parameters.tsv"); }
} // namespace

TEST (ParameterGolden, InProcessLayoutMatchesTheGoldenList)
{
    nolvprocessor::NolvBassSynthAudioProcessor proc;
    const auto got = rowsOf (proc);

    if (juce::SystemStats::getEnvironmentVariable ("NOLV_UPDATE_GOLDEN", {}).isNotEmpty())
        goldenFile().replaceWithText (got.joinIntoString ("\n") + "\n", false, false, "\n");

    juce::StringArray want;
    want.addLines (goldenFile().loadFileAsString());
    want.removeEmptyStrings();
    ASSERT_EQ (got.size(), 156) << "155 parameters and a header";
    ASSERT_EQ (want.size(), got.size());
    for (int i = 0; i < got.size(); ++i)
        EXPECT_EQ (got[i], want[i]) << "row " << i;
}

// What the list cannot show in text: every row's parameter is found by its ID, sits at its index,
// has the class the parameter table gives it, starts where INIT puts it (a new instance is INIT,
// as it tells hosts: the same values as INIT chosen after another preset), offers its short name
// to a host with a length limit, and rests on an unskewed, continuous or whole-number range.
TEST (ParameterGolden, EveryParameterBehavesAsItsRowSays)
{
    nolvprocessor::NolvBassSynthAudioProcessor proc, initChosen;
    const auto& params = proc.getParameters();
    ASSERT_EQ (params.size(), nolvparams::kNumParameters);
    ASSERT_TRUE (initChosen.selectPreset (1) && initChosen.selectPreset (0));
    EXPECT_EQ (proc.getCurrentProgram(), 0);
    EXPECT_EQ (proc.shared().presetTrim.load(), initChosen.shared().presetTrim.load());

    juce::StringArray lines;
    lines.addLines (goldenFile().loadFileAsString());
    lines.removeEmptyStrings();
    lines.remove (0);
    ASSERT_EQ (lines.size(), nolvparams::kNumParameters);

    std::map<juce::String, int> counts;
    for (const auto& line : lines)
    {
        juce::StringArray cells;
        cells.addTokens (line, "\t", "");
        ASSERT_EQ (cells.size(), 12) << line;
        const int index = cells[0].getIntValue();
        SCOPED_TRACE (line.toStdString());

        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[index]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterIndex(), index);
        EXPECT_EQ (proc.apvts().getParameter (cells[1]), p);
        EXPECT_EQ (juce::String (nolvparams::idOf ((nolvparams::ParamId) index)), cells[1]);
        EXPECT_EQ (p->getLabel(), juce::String());
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_FALSE (p->isMetaParameter());

        const auto cls = cells[7];
        const char* tableClass[] = { "F", "I", "S", "C" };
        EXPECT_EQ (cls, tableClass[(int) nolvparams::classOf ((nolvparams::ParamId) index)]);
        ++counts[cls];

        // What a host with a length limit one short of the name gets.
        const auto name = cells[2], shortName = cells[6];
        const auto limit = name.length() - 1;
        EXPECT_EQ (p->getName (limit), (shortName.isEmpty() ? name : shortName).substring (0, limit));

        const auto& range = p->getNormalisableRange();
        EXPECT_FALSE (range.symmetricSkew);
        EXPECT_EQ (range.interval, cls == "F" ? 0.0f : 1.0f);
        EXPECT_FLOAT_EQ (p->getValue(), initChosen.getParameters()[index]->getValue());   // to rounding
    }

    EXPECT_EQ (counts["F"], 101);
    EXPECT_EQ (counts["I"], 26);
    EXPECT_EQ (counts["S"], 26);
    EXPECT_EQ (counts["C"], 2);
}
