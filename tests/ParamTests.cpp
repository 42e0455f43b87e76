// Parameter layout, parameter classes, value texts and tempo divisions: what a host sees
// (IDs, names, defaults, automation flags, version hints) and what typed text turns into.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "params/ParamClasses.h"
#include "params/ParameterLayout.h"
#include "params/TempoDivisions.h"
#include "params/ValueText.h"

namespace
{
// The smallest processor a value-tree state can live on, so the layout is seen exactly as the
// host sees it: one flat list in creation order.
class DummyProcessor final : public juce::AudioProcessor
{
public:
    using juce::AudioProcessor::processBlock;
    // The tests read and convert parameters and never render, so these overrides are the smallest
    // bodies that let the class be instantiated. A test that needs audio, state or programs would
    // need a fuller processor.
    const juce::String getName() const override { return "Dummy"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

// googletest builds a new fixture for every TEST_F, so a value one test changes cannot reach the
// next.
class ParamLayout : public ::testing::Test
{
protected:
    // Must stay declared before state: members are built in this order and destroyed in reverse,
    // and state refers to the processor from its constructor to its destructor.
    DummyProcessor processor;
    // Building the state hands the whole layout to the processor, which is how the parameters come
    // to be in processor.getParameters(). The nullptr means no undo manager.
    juce::AudioProcessorValueTreeState state { processor, nullptr, "NolvBassSynth", nolvparams::createLayout() };

    // Looks a parameter up by its ID, not by its name or index. The reference stays valid as long
    // as the fixture, because the processor owns the parameters.
    juce::RangedAudioParameter& param (const char* id)
    {
        // Gives nullptr for an ID the layout does not have, for example after a misspelling in one
        // of the case tables.
        auto* p = state.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        // The EXPECT above records the failure but goes on, and an ASSERT cannot be used in a
        // function that returns a reference. Throwing ends the test before the null pointer is
        // dereferenced.
        if (p == nullptr)
            throw std::runtime_error (std::string ("no parameter ") + id);
        return *p;
    }

    // Plain value that typed text sets, as the host would apply it.
    float typed (const char* id, const juce::String& text)
    {
        // The text goes through the normalised 0 to 1 position and back, so the result carries the
        // range's limits and skew. "25000" for the cutoff comes back as 18000, the end of its
        // range, and a skewed value can differ from the typed one by a rounding error.
        auto& p = param (id);
        return p.convertFrom0to1 (p.getValueForText (text));
    }

    // Text shown for a plain value.
    juce::String shown (const char* id, float plain)
    {
        // The same route the other way: the plain value becomes a 0 to 1 position, and the
        // parameter turns that back into a plain value before it writes the text. The limit of
        // 1024 characters is far above any text expected here.
        auto& p = param (id);
        return p.getText (p.convertTo0to1 (plain), 1024);
    }
};

// Calls the text function straight from the attributes, with no parameter around it, so no range
// clamps the value first. The 3 is the length limit; expected texts such as "+6.0 dB" are longer,
// so a builder that obeyed the limit would fail.
juce::String textOf (const juce::AudioParameterFloatAttributes& a, float v) { return a.getStringFromValueFunction() (v, 3); }
float valueOf (const juce::AudioParameterFloatAttributes& a, const juce::String& s) { return a.getValueFromStringFunction() (s); }
// The overload follows the attribute type. The value stays an int here, which lets the tests pass
// indexes outside a list, such as 7 or -1, and see how the function itself treats them.
juce::String textOf (const juce::AudioParameterIntAttributes& a, int v) { return a.getStringFromValueFunction() (v, 3); }
int valueOf (const juce::AudioParameterIntAttributes& a, const juce::String& s) { return a.getValueFromStringFunction() (s); }

// Two ways to a non-finite number: words that C number parsing accepts (nan, inf, with a sign or
// in capitals), and digits that overflow, since 1e999 is beyond the largest double, about 1.8e308.
// Some carry a unit or suffix, so a parser that strips it first is covered as well.
const char* const kNonFiniteTexts[] = { "nan", "-nan", "NaN", "inf", "-inf", "INF", "1e999", "-1e999", "1e999k", "nan%", "-nan ms" };
} // namespace

//==================================================================================================
// Value -> text
TEST (ValueText, TextFunctionsRoundTiesToEvenAndKeepTheirUnits)
{
    // The conversion runs while the table is built, so got already holds the result. Both sides
    // are juce::String and are compared by content.
    struct Case { juce::String got, expected; };
    // Rounding comes before the choice of sign or unit. signedPercent (0.004) is 0.4, which rounds
    // to 0 and so gets no plus; 0.9996 s is 999.6 ms, which rounds to 1000 and so is written as
    // "1.00 s", while 0.007 s stays "7 ms". Half a millisecond is a tie and goes to the even 0.
    // The count of voices picks the singular for 1.
    const Case cases[] = {
        { nolvtext::percent (0.5f), "50%" },
        { nolvtext::percent (0.125f), "12%" },   // 12.5 rounds to even
        { nolvtext::percent (0.145f), "14%" },   // 14.5 rounds to even
        { nolvtext::percent (0.135f), "14%" },   // the float product lies just above 13.5
        { nolvtext::percent (1.5f), "150%" },
        { nolvtext::signedPercent (0.25f), "+25%" },
        { nolvtext::signedPercent (0.0f), "0%" },
        { nolvtext::signedPercent (-0.5f), "-50%" },
        { nolvtext::signedPercent (0.004f), "0%" },
        { nolvtext::cents (0.2f), "20 ct" },
        { nolvtext::octaves (1), "+1 oct" },
        { nolvtext::octaves (0), "0 oct" },
        { nolvtext::octaves (-2), "-2 oct" },
        { nolvtext::semitones (7), "+7 st" },
        { nolvtext::semitones (-12), "-12 st" },
        { nolvtext::semitones (0), "0 st" },
        { nolvtext::voices (1), "1 voice" },
        { nolvtext::voices (2), "2 voices" },
        { nolvtext::voices (4), "4 voices" },
        { nolvtext::hz (800.0f), "800 Hz" },
        { nolvtext::hz (999.4f), "999 Hz" },
        { nolvtext::hz (999.6f), "1.0 kHz" },    // the Hz value already rounds to 1000
        { nolvtext::hz (18000.0f), "18.0 kHz" },
        { nolvtext::rateHz (2.0f), "2.0 Hz" },
        { nolvtext::rateHz (1.2f), "1.2 Hz" },
        { nolvtext::q (0.7f), "Q 0.7" },
        { nolvtext::q (4.0f), "Q 4.0" },
        { nolvtext::ratio (4.0f), "4.0:1" },
        { nolvtext::seconds (0.007f), "7 ms" },
        { nolvtext::seconds (1.5f), "1.50 s" },
        { nolvtext::seconds (0.0005f), "0 ms" },
        { nolvtext::seconds (0.9996f), "1.00 s" },
        { nolvtext::pan (0.004f), "CENTER" },
        { nolvtext::pan (0.005f), "CENTER" },    // 0.5 rounds to even: 0
        { nolvtext::pan (-0.3f), "L 30" },
        { nolvtext::pan (1.0f), "R 100" },
        { nolvtext::pan (-1.0f), "L 100" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.got, c.expected);
}

TEST (ValueText, AttributeBuildersShowAndReadTheirUnits)
{
    // The flag decides whether a positive value gets a plus: 6 is "+6.0 dB" with it and "6.0 dB"
    // without.
    const auto dbPlus = nolvtext::dbAttr (true);
    const auto dbPlain = nolvtext::dbAttr (false);
    // The sign follows the rounded value: 0.04 becomes 0.0 at one decimal and must not be written
    // "+0.0 dB".
    EXPECT_EQ (textOf (dbPlus, 0.04f), "0.0 dB");
    EXPECT_EQ (textOf (dbPlus, -0.04f), "0.0 dB"); // never "-0.0"
    EXPECT_EQ (textOf (dbPlus, 6.0f), "+6.0 dB");
    EXPECT_EQ (textOf (dbPlus, 3.5f), "+3.5 dB");
    EXPECT_EQ (textOf (dbPlus, -12.0f), "-12.0 dB");
    EXPECT_EQ (textOf (dbPlain, 6.0f), "6.0 dB");
    EXPECT_FLOAT_EQ (valueOf (dbPlus, "-6 dB"), -6.0f);

    // OFF covers the minimum and the half hertz above it: 20.5 is still OFF, while 20.6 rounds to
    // 21 and is shown as a frequency. A value left a hair above the bottom of the range therefore
    // still reads as off.
    const auto offMin = nolvtext::hzOffAtMinAttr (20.0f);
    EXPECT_EQ (textOf (offMin, 20.0f), "OFF");
    EXPECT_EQ (textOf (offMin, 20.5f), "OFF");
    EXPECT_EQ (textOf (offMin, 20.6f), "21 Hz");
    EXPECT_EQ (textOf (offMin, 1000.0f), "1.0 kHz");
    // OFF reads back as the minimum given to the builder, whatever its case or surrounding spaces.
    // A parameter whose range starts elsewhere needs its own minimum passed in, or OFF would land
    // on the wrong value.
    EXPECT_FLOAT_EQ (valueOf (offMin, "Off"), 20.0f);
    EXPECT_FLOAT_EQ (valueOf (offMin, "  off "), 20.0f);
    EXPECT_FLOAT_EQ (valueOf (offMin, "150"), 150.0f);

    // The mirror case at the top, with a band of 50 Hz: 19950 and above is OFF, and 19949 is
    // 19.949 kHz, shown as "19.9 kHz". The band is wider than at the bottom because kilohertz
    // texts have one decimal.
    const auto offMax = nolvtext::hzOffAtMaxAttr (20000.0f);
    EXPECT_EQ (textOf (offMax, 19950.0f), "OFF");
    EXPECT_EQ (textOf (offMax, 20000.0f), "OFF");
    EXPECT_EQ (textOf (offMax, 19949.0f), "19.9 kHz");
    EXPECT_FLOAT_EQ (valueOf (offMax, "Off"), 20000.0f);
    EXPECT_FLOAT_EQ (valueOf (offMax, "8k"), 8000.0f);

    // The unit stands before the number here, so the reader has to skip the letter to find 2.5.
    EXPECT_EQ (textOf (nolvtext::qAttr(), 0.7f), "Q 0.7");
    EXPECT_FLOAT_EQ (valueOf (nolvtext::qAttr(), "Q 2.5"), 2.5f);
    EXPECT_EQ (textOf (nolvtext::ratioAttr(), 4.0f), "4.0:1");
    // Reading stops at the colon: "8:1" is 8, neither 81 nor 1.
    EXPECT_FLOAT_EQ (valueOf (nolvtext::ratioAttr(), "8:1"), 8.0f);

    // A plain count has no plus sign, unlike octaves (1), which gives "+1 oct", and its unit stays
    // the same for 1 and 2.
    const auto count = nolvtext::countAttr ("oct");
    EXPECT_EQ (textOf (count, 2), "2 oct");
    EXPECT_EQ (textOf (count, 1), "1 oct");
    EXPECT_EQ (valueOf (count, "3 oct"), 3);

    // The text functions ignore the host's length limit (the host cuts them itself).
    EXPECT_EQ (nolvtext::floatText (nolvtext::hz, nolvtext::hzFrom).getStringFromValueFunction() (18000.0f, 2), "18.0 kHz");
}

TEST (ValueText, EnumTextMatchesNameThenPrefixThenIndex)
{
    // The position in this list is the parameter's value, so the order decides both what a number
    // means and which name wins a shared prefix.
    const auto waves = nolvtext::enumText ({ "SAW", "SQR", "TRI", "SINE", "PULSE" });
    struct Case { const char* text; int index; };
    // Whole names win, then the first name that starts with the text, then a number as an index.
    // "S" fits SAW, SQR and SINE and gives 0, the first; "sq" is enough to reach 1. "1.5" gives 0,
    // neither 1 nor 2, so a fraction is not taken as an index. 99999999999 does not fit a 32-bit
    // int and must end at 4 instead of wrapping.
    const Case cases[] = {
        { "sine", 3 }, { "SINE", 3 }, { " tri ", 2 },
        { "p", 4 }, { "S", 0 },          // first prefix match is "SAW"
        { "sq", 1 }, { "si", 3 },
        { "3", 3 }, { "9", 4 }, { "99999999999", 4 }, // digits past the last index clamp
        { "x", 0 }, { "", 0 }, { "-1", 0 }, { "1.5", 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (valueOf (waves, c.text), c.index) << c.text;

    // Indexes outside 0 to 4 show the nearest end of the list, so a bad value never reads past the
    // names.
    EXPECT_EQ (textOf (waves, 7), "PULSE");
    EXPECT_EQ (textOf (waves, -1), "SAW");
    EXPECT_EQ (textOf (waves, 2), "TRI");
}

//==================================================================================================
// Text -> value
TEST (ValueText, ParsersReadUnitsAndBareNumbers)
{
    // The results are plain floats, so the label is what tells in a failure which text was parsed.
    struct Case { const char* what; float got, expected; };
    // Bare numbers are read by size. In percent, "50" is 0.5, but "0.5" and "1" are taken as
    // fractions; the sign settles it, so "1%" is 0.01. In seconds, "2" and "2.5" are seconds while
    // "250" is taken as milliseconds and gives 0.25; a written unit overrides the guess, as in
    // "12ms". Pan treats size the same way, and L makes the value negative: "L 30" is -0.3 and "L
    // 0.5" is -0.5.
    const Case cases[] = {
        { "percent 50", nolvtext::percentFrom ("50"), 0.5f },
        { "percent 50%", nolvtext::percentFrom ("50%"), 0.5f },
        { "percent 0.5", nolvtext::percentFrom ("0.5"), 0.5f },
        { "percent 1", nolvtext::percentFrom ("1"), 1.0f },
        { "percent 1%", nolvtext::percentFrom ("1%"), 0.01f },
        { "percent abc", nolvtext::percentFrom ("abc"), 0.0f },
        { "percent -50", nolvtext::percentFrom ("-50"), -0.5f },
        { "percent +30", nolvtext::percentFrom ("+30"), 0.3f },
        { "cents 20", nolvtext::centsFrom ("20 ct"), 0.2f },
        { "hz 2.5k", nolvtext::hzFrom ("2.5k"), 2500.0f },
        { "hz 2.5 KHZ", nolvtext::hzFrom ("2.5 KHZ"), 2500.0f },
        { "hz 440 Hz", nolvtext::hzFrom ("440 Hz"), 440.0f },
        { "seconds 250", nolvtext::secondsFrom ("250"), 0.25f },
        { "seconds 2", nolvtext::secondsFrom ("2"), 2.0f },
        { "seconds 2.5", nolvtext::secondsFrom ("2.5"), 2.5f },
        { "seconds 3 s", nolvtext::secondsFrom ("3 s"), 3.0f },
        { "seconds 12ms", nolvtext::secondsFrom ("12ms"), 0.012f },
        { "seconds 1.5 S", nolvtext::secondsFrom ("1.5 S"), 1.5f },
        { "pan L 30", nolvtext::panFrom ("L 30"), -0.3f },
        { "pan l30", nolvtext::panFrom ("l30"), -0.3f },
        { "pan -30", nolvtext::panFrom ("-30"), -0.3f },
        { "pan center", nolvtext::panFrom ("center"), 0.0f },
        { "pan 0.25", nolvtext::panFrom ("0.25"), 0.25f },
        { "pan R 100", nolvtext::panFrom ("R 100"), 1.0f },
        { "pan L 0.5", nolvtext::panFrom ("L 0.5"), -0.5f },
    };

    // Hundredths and thousandths have no exact float, so the results are compared within a small
    // tolerance.
    for (const auto& c : cases)
        EXPECT_NEAR (c.got, c.expected, 1.0e-6f) << c.what;

    // integer finds the number in the text and then rounds it. Halves go away from zero here,
    // while the value texts send ties to the even side: 2.5 reads as 3, but 12.5 percent is shown
    // as "12%".
    EXPECT_EQ (nolvtext::integer ("+2 oct"), 2);
    EXPECT_EQ (nolvtext::integer ("-2.5"), -3);   // halves away from zero
    EXPECT_EQ (nolvtext::integer ("2.5"), 3);
    EXPECT_EQ (nolvtext::integer ("oct"), 0);
    // The number may stand anywhere in the text and may have an exponent: the x and y are skipped
    // and -1.5e2 is -150. With no number at all the result is 0, so a caller cannot tell "abc"
    // from "0" by the value alone.
    EXPECT_DOUBLE_EQ (nolvtext::number ("x-1.5e2y"), -150.0);
    EXPECT_DOUBLE_EQ (nolvtext::number ("  .5"), 0.5);
    EXPECT_DOUBLE_EQ (nolvtext::number ("abc"), 0.0);
}

// Text that reads as NaN or infinity must never reach a parameter as a non-finite value: it
// counts as text that is not a number. Huge but finite numbers saturate instead of overflowing.
TEST (ValueText, NonFiniteTextCountsAsNoNumber)
{
    // The same texts go through every parser, because each one scales or rounds in its own way
    // after finding the number.
    for (auto* t : kNonFiniteTexts)
    {
        SCOPED_TRACE (t);
        // Comparing with 0 also catches NaN, which is unequal to everything, so no separate
        // isfinite check is needed.
        EXPECT_EQ (nolvtext::number (t), 0.0);
        EXPECT_EQ (nolvtext::integer (t), 0);
        EXPECT_EQ (nolvtext::percentFrom (t), 0.0f);
        EXPECT_EQ (nolvtext::centsFrom (t), 0.0f);
        EXPECT_EQ (nolvtext::hzFrom (t), 0.0f);
        EXPECT_EQ (nolvtext::secondsFrom (t), 0.0f);
        EXPECT_EQ (nolvtext::panFrom (t), 0.0f);
    }

    // Finds non-finite numbers with text before or after them too. "-nan" belongs here and a bare
    // "nan" to the false cases below, although the parsers turn both into 0; so a false result
    // does not mean that the text holds a usable number.
    for (auto* t : { "-nan", "-inf", "1e999", "-1e999", "1e999k", "-nan ms", "x 1e999" })
        EXPECT_TRUE (nolvtext::readsAsNonFinite (t)) << t;

    // Words with no number in them are plain non-numbers already.
    EXPECT_FALSE (nolvtext::readsAsNonFinite ("nan"));
    // 1e300 fits a double but not a float, whose largest value is about 3.4e38. It therefore
    // counts as finite here and has to be limited later, where it is narrowed.
    EXPECT_FALSE (nolvtext::readsAsNonFinite ("1e300"));
    EXPECT_FALSE (nolvtext::readsAsNonFinite ("banana"));
    EXPECT_TRUE (std::isfinite (nolvtext::percentFrom ("1e300")));
    // The suffix makes this 1e303, still finite as a double, and the narrowing stops at the
    // largest float.
    EXPECT_EQ (nolvtext::hzFrom ("1e300k"), std::numeric_limits<float>::max());
    EXPECT_EQ (nolvtext::hzFrom ("-1e300"), -std::numeric_limits<float>::max());
    // Converting a double outside the int range is undefined in C++, so the limit has to be
    // applied before the cast.
    EXPECT_EQ (nolvtext::integer ("1e300"), std::numeric_limits<int>::max());
    EXPECT_EQ (nolvtext::integer ("-1e300"), std::numeric_limits<int>::min());
    // leadingInt reads digits from the start of the text, after any spaces, and stops at the first
    // other character. Unlike integer it does not round: "0.9" is 0. Too many digits saturate at
    // the int limits instead of wrapping.
    EXPECT_EQ (nolvtext::leadingInt ("99999999999"), std::numeric_limits<int>::max());
    EXPECT_EQ (nolvtext::leadingInt ("-99999999999"), std::numeric_limits<int>::min());
    EXPECT_EQ (nolvtext::leadingInt ("  42abc"), 42);
    EXPECT_EQ (nolvtext::leadingInt ("0.9"), 0);
    EXPECT_EQ (nolvtext::leadingInt ("abc"), 0);
}

//==================================================================================================
// Parameter classes
TEST (ParamClasses, NamesFallBackToTheShortNameAndAreCutToTheLimit)
{
    // The three cover the cases of the name rule: a long name with a shorter one beside it, a name
    // with no short form, and an int parameter whose short form is one character less than its
    // name.
    NolvSwitchParameter subReset ({ "subPhaseReset", 0 }, "Sub Phase Reset", true, "SubReset");
    NolvFloatParam sub ({ "sub", 0 }, "Sub", {}, { 0.0f, 1.0f }, 0.4f, {});
    NolvIntParam mode ({ "eqMode3", 0 }, "EQ Mode 3", "EQ3 Mode", 0, 5, 0, {});

    struct Case { const juce::RangedAudioParameter* p; int limit; const char* expected; };
    // The full name is used when it fits, otherwise the short one, cut if need be. "Sub Phase
    // Reset" has 15 characters, so a limit of 15 shows it whole and 14 already falls back to
    // "SubReset"; 4 cuts that to "SubR". Without a short name the full one is cut, as in "Su". A
    // limit of 0 gives an empty text.
    const Case cases[] = {
        { &subReset, 4, "SubR" }, { &subReset, 8, "SubReset" }, { &subReset, 14, "SubReset" },
        { &subReset, 15, "Sub Phase Reset" }, { &subReset, 100, "Sub Phase Reset" }, { &subReset, 0, "" },
        { &sub, 2, "Su" }, { &sub, 3, "Sub" }, { &sub, 1024, "Sub" },
        { &mode, 8, "EQ3 Mode" }, { &mode, 3, "EQ3" }, { &mode, 9, "EQ Mode 3" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.p->getName (c.limit), juce::String (c.expected)) << c.limit;
}

TEST (ParamClasses, SwitchStoresOnlyZeroOrOne)
{
    NolvSwitchParameter sw ({ "delayOn", 0 }, "Delay On", true);
    EXPECT_EQ (sw.getValue(), 1.0f);
    EXPECT_EQ (sw.getDefaultValue(), 1.0f);

    // The threshold is 0.5 and belongs to the on side; values outside 0 to 1 go to the nearer end.
    // NaN has to store 0: comparisons with NaN are false, so a test for "at least 0.5" gives off,
    // while one for "below 0.5" turned round would give on.
    const float inputs[] = { 0.4999f, 0.5f, 0.0f, 1.0f, 0.75f, -3.0f, 7.0f, std::numeric_limits<float>::quiet_NaN() };
    const float stored[] = { 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f };

    // One switch takes the inputs in turn. It starts at 1, and every input except 0.75 flips it,
    // so a setValue that was ignored would show.
    for (size_t i = 0; i < std::size (inputs); ++i)
    {
        sw.setValue (inputs[i]);
        EXPECT_EQ (sw.getValue(), stored[i]) << inputs[i];
    }

    // A host decides from these answers whether to draw a toggle or a knob and how to step its
    // automation, so they must agree with each other and with the range of 0 to 1 in steps of 1.
    EXPECT_EQ (sw.getNumSteps(), 2);
    EXPECT_TRUE (sw.isDiscrete());
    EXPECT_TRUE (sw.isBoolean());
    EXPECT_TRUE (sw.isAutomatable());
    EXPECT_EQ (sw.getNormalisableRange().start, 0.0f);
    EXPECT_EQ (sw.getNormalisableRange().end, 1.0f);
    EXPECT_EQ (sw.getNormalisableRange().interval, 1.0f);
    EXPECT_EQ (sw.getLabel(), juce::String());

    // The empty arguments are the short name and the texts for on and off; the last one turns
    // automation off. It is a separate property from the default value, which is also false here.
    NolvSwitchParameter off ({ "arpOn", 0 }, "Arp On", false, {}, {}, {}, false);
    EXPECT_EQ (off.getValue(), 0.0f);
    EXPECT_EQ (off.getDefaultValue(), 0.0f);
    EXPECT_FALSE (off.isAutomatable());
}

TEST (ParamClasses, SwitchTextsBothWays)
{
    // The on text comes before the off text. A switch without its own texts, like plain, shows On
    // and Off.
    NolvSwitchParameter lp ({ "filterLP", 0 }, "Low Pass", true, {}, "LPF", "HPF");
    NolvSwitchParameter plain ({ "subOn", 0 }, "Sub On", true);

    EXPECT_EQ (lp.getText (1.0f, 1), "LPF");   // the length argument is ignored
    EXPECT_EQ (lp.getText (0.0f, 100), "HPF");
    // Text splits at the same 0.5 as the stored value, so what is shown and what is stored agree.
    EXPECT_EQ (plain.getText (0.5f, 0), "On");
    EXPECT_EQ (plain.getText (0.49f, 0), "Off");

    struct Case { const NolvSwitchParameter* p; const char* text; float value; };
    // A switch's own texts are tried along with the common words, so lp takes "hpf" as well as
    // "Yes", but plain does not know "lpf" and stays off. Numbers go by their whole part: "-1" is
    // not zero and is on, while "0.9" has the whole part 0 and is off. 4294967296 is 2 to the
    // power 32, which would wrap to 0 in 32 bits.
    const Case cases[] = {
        { &lp, "hpf", 0.0f }, { &lp, "  lpf  ", 1.0f }, { &lp, "Yes", 1.0f }, { &lp, "off", 0.0f },
        { &plain, "TRUE", 1.0f }, { &plain, "on", 1.0f }, { &plain, " No ", 0.0f }, { &plain, "false", 0.0f },
        { &plain, "2", 1.0f }, { &plain, "-1", 1.0f }, { &plain, "0.9", 0.0f }, { &plain, "maybe", 0.0f },
        { &plain, "", 0.0f }, { &plain, "lpf", 0.0f },
        { &plain, "4294967296", 1.0f },    // an overflowing number is still not zero
        // Non-numbers, however they are spelled, leave a switch off.
        { &plain, "nan", 0.0f }, { &plain, "inf", 0.0f }, { &plain, "1e999", 0.0f }, { &plain, "-1e999", 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.p->getValueForText (c.text), c.value) << c.text;
}

//==================================================================================================
// Tempo divisions
TEST (TempoDivisions, TableIsLongestFirstWithDottedAndTripletRatios)
{
    // lfoDiv stores a position in this list (its default of 16 is "1/4"), so inserting or moving
    // an entry changes what every index already stored in a session or preset means.
    const auto names = nolvparams::lfoDivNames();
    ASSERT_EQ (names.size(), 27);
    EXPECT_EQ (names[0], "8 BARS D");
    EXPECT_EQ (names[16], "1/4");
    EXPECT_EQ (names[26], "1/32 T");
    // Sorting by length mixes the dotted and triplet forms in with the plain ones: "8 BARS T"
    // lasts 5.33 bars and so stands between "4 BARS D" at 6 and "4 BARS" at 4.
    EXPECT_EQ (names.joinIntoString (","),
               "8 BARS D,8 BARS,4 BARS D,8 BARS T,4 BARS,2 BARS D,4 BARS T,2 BARS,1 BAR D,2 BARS T,1 BAR,"
               "1/2 D,1 BAR T,1/2,1/4 D,1/2 T,1/4,1/8 D,1/4 T,1/8,1/16 D,1/8 T,1/16,1/32 D,1/16 T,1/32,1/32 T");

    // Quarter notes in 4/4; exactly one of bars and beats is set.
    auto quarters = [] (int i)
    {
        const auto& d = nolvparams::lfoDivision (i);
        // Exactly one field may be above zero, since the line below takes bars when they are set
        // and would silently ignore beats given as well.
        EXPECT_TRUE ((d.bars > 0.0) != (d.beats > 0.0)) << i;
        return d.bars > 0.0 ? d.bars * 4.0 : d.beats;
    };

    // Strictly shorter at each step, so two entries of equal length fail too. For example 1/4 D is
    // 1.5 quarters, 1/2 T is 1.33 and 1/4 is 1.
    for (int i = 1; i < nolvparams::kNumLfoDivs; ++i)
        EXPECT_LT (quarters (i), quarters (i - 1)) << names[i];

    for (int i = 0; i < names.size(); ++i)
    {
        const auto& n = names[i];
        // Takes off the two characters of " D" or " T" and looks for what is left: "1/4 D" gives
        // "1/4" at index 16. A plain name loses part of itself ("1/4" becomes "1"), is not found
        // and gives -1.
        const auto plain = names.indexOf (n.dropLastCharacters (2));

        // Skips the plain entries, which are the yardstick and have no ratio of their own to
        // check.
        if (plain < 0)
            continue;

        if (n.endsWith (" D"))
        {
            // Dotted is one and a half times the plain length: "4 BARS D" is 24 quarters against
            // 16.
            EXPECT_DOUBLE_EQ (quarters (i), 1.5 * quarters (plain)) << n;
        }
        else if (n.endsWith (" T"))
        {
            // Three triplets fill the time of two plain notes, hence two thirds. The ratio has no
            // exact double, so the comparison allows for the last bits.
            EXPECT_DOUBLE_EQ (quarters (i), 2.0 / 3.0 * quarters (plain)) << n;
        }
    }

    // Spot checks that pin the stored fields themselves, where the ratios above would still hold
    // if all lengths were scaled alike. "8 BARS T" is 8 times 2/3, so 16/3 bars; "1/2 D" is 2
    // times 1.5, so 3 beats; "1/32 T" is 1/8 times 2/3, so 1/12 of a beat.
    EXPECT_EQ (nolvparams::lfoDivision (3).bars, 16.0 / 3.0);
    EXPECT_EQ (nolvparams::lfoDivision (11).beats, 3.0);
    EXPECT_EQ (nolvparams::lfoDivision (12).bars, 2.0 / 3.0);
    EXPECT_EQ (nolvparams::lfoDivision (26).beats, 1.0 / 12.0);
    // Compares addresses: an index outside the table gives a reference to its first or last entry
    // itself, so callers may pass any int.
    EXPECT_EQ (&nolvparams::lfoDivision (-5), &nolvparams::lfoDivision (0));
    EXPECT_EQ (&nolvparams::lfoDivision (99), &nolvparams::lfoDivision (26));
}

TEST (TempoDivisions, DivisionTextBothWays)
{
    // The key is in capitals, without spaces and without the plural S, so "8 bars", "8 BARS" and
    // "8BAR" all meet. Making a key of a key changes nothing.
    EXPECT_EQ (nolvparams::lfoDivisionKey ("8 bars"), "8BAR");
    EXPECT_EQ (nolvparams::lfoDivisionKey ("8BAR"), "8BAR");
    EXPECT_EQ (nolvparams::lfoDivisionKey ("1/4 d"), "1/4D");

    const auto div = nolvparams::lfoDivisionAttributes();
    struct Case { const char* text; int index; };
    // The whole key is tried first, then the first key that starts with the text, and a number as
    // an index comes last. So "2" finds "2 BARS D" at 5 and is not index 2, while "99" starts no
    // key and is clamped to 26. "1 bars" becomes the key "1BAR" and matches index 10 exactly,
    // although "1 BAR D" stands earlier in the list.
    const Case cases[] = {
        { "1/4", 16 }, { "1/4 t", 18 }, { "1/4T", 18 }, { "8 bars", 1 }, { "1 bars", 10 }, { "1 bar d", 8 },
        { "8 BARS D", 0 }, { "4 bars", 4 },
        { "1/1", 20 },   // first key starting with 1/1 is "1/16 D"
        { "2", 5 },      // first key starting with 2 is "2 BARS D"
        { "", 0 }, { "99", 26 }, { "-3", 0 }, { "x", 0 }, { "99999999999", 26 },
        { "nan", 0 }, { "inf", 0 }, { "1e999", 0 }, { "-1e999", 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (valueOf (div, c.text), c.index) << c.text;

    // Indexes past either end show the nearest entry, the same rule as for lfoDivision itself.
    EXPECT_EQ (textOf (div, 40), "1/32 T");
    EXPECT_EQ (textOf (div, -3), "8 BARS D");
    EXPECT_EQ (textOf (div, 16), "1/4");
}

//==================================================================================================
// The layout as the host sees it
namespace
{
// The values 0 to 3 index the counts in the golden test, so a fifth kind needs a fifth slot there.
// Each letter stands for the parameter class the test casts to.
enum Kind { F, I, S, C };

// One parameter as a host sees it. Every field is compared with the live layout, so a row has to
// change together with the layout.
struct Row
{
    // The position in the processor's flat list. The test looks the parameter up by this number,
    // not by the row's place in the table.
    int index;
    const char* id;
    const char* name;
    // Empty when the parameter has no short name; a name that does not fit is then cut instead.
    const char* shortName;
    Kind kind;
    // Plain units, not normalised positions: the cutoff runs from 20 to 18000 with its default at
    // 800. A skew below 1 gives the low end of the range more of the travel.
    double start, end, skew, defaultValue;
    const char* defaultText;
    bool automatable;
    // JUCE's version hint: 1 on the last three rows and 0 on the others.
    int version;
};

// IDs are what sessions and presets are keyed by, and they do not follow the names: "coarse" is
// Coarse 2 and "coarse1" is Coarse 1, "detune" is Detune 2, and "output" is shown as Master. Go by
// the ID when looking for a row. A parameter inserted in the middle of the layout moves the index
// of all that follow.
const Row kGolden[] = {
    {   0, "osc1Wave", "Osc 1 Wave", "Osc1Wave", I, 0, 4, 1, 0, "SAW", true, 0 },
    {   1, "osc2Wave", "Osc 2 Wave", "Osc2Wave", I, 0, 4, 1, 0, "SAW", true, 0 },
    {   2, "oscMix", "Osc Mix", "", F, 0, 1, 1, 0.5, "50%", false, 0 },
    {   3, "pulseWidth", "Pulse Width 1", "PW 1", F, 0.05, 0.95, 1, 0.5, "50%", true, 0 },
    {   4, "pulseWidth2", "Pulse Width 2", "PW 2", F, 0.05, 0.95, 1, 0.5, "50%", true, 0 },
    {   5, "octave", "Octave 1", "", I, -2, 2, 1, 0, "0 oct", true, 0 },
    {   6, "octave2", "Octave 2", "", I, -2, 2, 1, 0, "0 oct", true, 0 },
    {   7, "coarse1", "Coarse 1", "", I, -12, 12, 1, 0, "0 st", true, 0 },
    {   8, "coarse", "Coarse 2", "", I, -12, 12, 1, 0, "0 st", true, 0 },
    {   9, "detune1", "Detune 1", "", F, 0, 1, 1, 0, "0 ct", true, 0 },
    {  10, "detune", "Detune 2", "", F, 0, 1, 1, 0.2, "20 ct", true, 0 },
    {  11, "level1", "Level 1", "", F, 0, 1, 1, 1, "100%", true, 0 },
    {  12, "level2", "Level 2", "", F, 0, 1, 1, 1, "100%", true, 0 },
    {  13, "sub", "Sub", "", F, 0, 1, 1, 0.4, "40%", true, 0 },
    {  14, "subOct", "Sub Oct", "", I, -2, -1, 1, -1, "-1 oct", true, 0 },
    {  15, "subWave", "Sub Wave", "", C, 0, 2, 1, 0, "SINE", true, 0 },
    {  16, "subOn", "Sub On", "", S, 0, 1, 1, 1, "On", true, 0 },
    {  17, "subPhaseReset", "Sub Phase Reset", "SubReset", S, 0, 1, 1, 1, "On", true, 0 },
    {  18, "noise", "Noise", "", F, 0, 1, 1, 0, "0%", true, 0 },
    {  19, "unisonVoices", "Voices", "", I, 1, 8, 1, 1, "1 voice", true, 0 },
    {  20, "unisonDetune", "Uni Detune", "Spread", F, 0, 1, 1, 0.3, "30%", true, 0 },
    {  21, "cutoff", "Cutoff", "", F, 20, 18000, 0.25, 800, "800 Hz", true, 0 },
    {  22, "resonance", "Resonance", "Reso", F, 0.1, 18, 1, 4, "Q 4.0", true, 0 },
    {  23, "filterEnvAmt", "Filter Env", "Env Amt", F, 0, 1, 1, 0.35, "35%", true, 0 },
    {  24, "filterBassComp", "Filter Bass Comp", "BassComp", F, 0, 1, 1, 1, "100%", true, 0 },
    {  25, "filterLP", "Low Pass", "", S, 0, 1, 1, 1, "LPF", true, 0 },
    {  26, "filterSlope", "Filter Slope", "Slope", I, 0, 1, 1, 1, "24 dB", true, 0 },
    {  27, "glide", "Glide", "", F, 0, 1, 1, 0, "0%", true, 0 },
    {  28, "lfoRate", "LFO Rate", "", F, 0.1, 20, 1, 2, "2.0 Hz", true, 0 },
    {  29, "lfoDepth", "LFO Depth", "LFO Dpth", F, 0, 1, 1, 0, "0%", true, 0 },
    {  30, "lfoShape", "LFO Shape", "LFO Shp", I, 0, 4, 1, 0, "SINE", true, 0 },
    {  31, "lfoDest", "LFO Dest", "", I, 0, 3, 1, 0, "FILTER", true, 0 },
    {  32, "modwheelDest", "MW Dest", "", I, 0, 4, 1, 0, "OFF", true, 0 },
    {  33, "modwheelAmt", "MW Amt", "", F, 0, 1, 1, 0.5, "50%", true, 0 },
    {  34, "drive", "Drive", "", F, 0, 1, 1, 0.3, "30%", true, 0 },
    {  35, "satMix", "Sat Mix", "", F, 0, 1, 1, 1, "100%", true, 0 },
    {  36, "satMode", "Sat Mode", "", C, 0, 3, 1, 0, "SOFT", true, 0 },
    {  37, "delayOn", "Delay On", "", S, 0, 1, 1, 1, "On", true, 0 },
    {  38, "chorusOn", "Chorus On", "ChorusOn", S, 0, 1, 1, 1, "On", true, 0 },
    {  39, "distOn", "Dist On", "", S, 0, 1, 1, 1, "On", true, 0 },
    {  40, "reverbOn", "Reverb On", "ReverbOn", S, 0, 1, 1, 1, "On", true, 0 },
    {  41, "compOn", "Comp On", "", S, 0, 1, 1, 1, "On", true, 0 },
    {  42, "compThr", "Comp Thr", "", F, -40, 0, 1, 0, "0.0 dB", true, 0 },
    {  43, "compRatio", "Comp Ratio", "CmpRatio", F, 1, 20, 1, 4, "4.0:1", true, 0 },
    {  44, "compAtk", "Comp Atk", "", F, 0.001, 0.2, 0.4, 0.01, "10 ms", true, 0 },
    {  45, "compRel", "Comp Rel", "", F, 0.01, 1, 0.5, 0.1, "100 ms", true, 0 },
    {  46, "compMakeup", "Comp Makeup", "CompGain", F, 0, 18, 1, 0, "0.0 dB", true, 0 },
    {  47, "reverb", "Reverb", "", F, 0, 1, 1, 0.2, "20%", true, 0 },
    {  48, "reverbSize", "Reverb Size", "Rev Size", F, 0, 1, 1, 0.75, "75%", true, 0 },
    {  49, "reverbDamp", "Reverb Damp", "Rev Damp", F, 0, 1, 1, 0.78, "78%", true, 0 },
    {  50, "delayTime", "Delay Time", "Dly Time", F, 0.01, 2, 0.4, 0.3, "300 ms", true, 0 },
    {  51, "delayFb", "Delay Feedback", "Dly Fdbk", F, 0, 0.95, 1, 0.35, "35%", true, 0 },
    {  52, "delayMix", "Delay Mix", "Dly Mix", F, 0, 1, 1, 0, "0%", true, 0 },
    {  53, "delayPingPong", "Delay Ping-Pong", "PingPong", S, 0, 1, 1, 0, "Off", true, 0 },
    {  54, "chorusRate", "Chorus Rate", "Cho Rate", F, 0.1, 8, 1, 1.2, "1.2 Hz", true, 0 },
    {  55, "chorusDepth", "Chorus Depth", "Cho Dpth", F, 0, 1, 1, 0.4, "40%", true, 0 },
    {  56, "chorusFb", "Chorus Fb", "Cho Fdbk", F, 0, 0.7, 1, 0, "0%", true, 0 },
    {  57, "chorusMix", "Chorus Mix", "Cho Mix", F, 0, 1, 1, 0, "0%", true, 0 },
    {  58, "distDrive", "Dist Drive", "DstDrive", F, 0, 1, 1, 0.4, "40%", true, 0 },
    {  59, "distTone", "Dist Tone", "DstTone", F, 0, 1, 1, 0.5, "50%", true, 0 },
    {  60, "distMix", "Dist Mix", "", F, 0, 1, 1, 0, "0%", true, 0 },
    {  61, "eqLow", "EQ Low", "", F, -15, 15, 1, 0, "0.0 dB", false, 0 },
    {  62, "eqMid", "EQ Mid", "", F, -15, 15, 1, 0, "0.0 dB", false, 0 },
    {  63, "eqHigh", "EQ High", "", F, -15, 15, 1, 0, "0.0 dB", false, 0 },
    {  64, "eqMidFreq", "EQ Mid Freq", "EQ MidFq", F, 200, 5000, 0.4, 1000, "1.0 kHz", false, 0 },
    {  65, "eqFreq0", "EQ Freq 0", "EQ0 Freq", F, 20, 20000, 0.25, 80, "80 Hz", true, 0 },
    {  66, "eqGain0", "EQ Gain 0", "EQ0 Gain", F, -24, 24, 1, 0, "0.0 dB", true, 0 },
    {  67, "eqQ0", "EQ Q 0", "", F, 0.1, 18, 0.3, 0.7, "Q 0.7", true, 0 },
    {  68, "eqMode0", "EQ Mode 0", "EQ0 Mode", I, 0, 5, 1, 4, "HI PASS", true, 0 },
    {  69, "eqOn0", "EQ On 0", "", S, 0, 1, 1, 0, "Off", true, 0 },
    {  70, "eqFreq1", "EQ Freq 1", "EQ1 Freq", F, 20, 20000, 0.25, 200, "200 Hz", true, 0 },
    {  71, "eqGain1", "EQ Gain 1", "EQ1 Gain", F, -24, 24, 1, 0, "0.0 dB", true, 0 },
    {  72, "eqQ1", "EQ Q 1", "", F, 0.1, 18, 0.3, 0.7, "Q 0.7", true, 0 },
    {  73, "eqMode1", "EQ Mode 1", "EQ1 Mode", I, 0, 5, 1, 0, "BELL", true, 0 },
    {  74, "eqOn1", "EQ On 1", "", S, 0, 1, 1, 1, "On", true, 0 },
    {  75, "eqFreq2", "EQ Freq 2", "EQ2 Freq", F, 20, 20000, 0.25, 500, "500 Hz", true, 0 },
    {  76, "eqGain2", "EQ Gain 2", "EQ2 Gain", F, -24, 24, 1, 0, "0.0 dB", true, 0 },
    {  77, "eqQ2", "EQ Q 2", "", F, 0.1, 18, 0.3, 0.7, "Q 0.7", true, 0 },
    {  78, "eqMode2", "EQ Mode 2", "EQ2 Mode", I, 0, 5, 1, 0, "BELL", true, 0 },
    {  79, "eqOn2", "EQ On 2", "", S, 0, 1, 1, 1, "On", true, 0 },
    {  80, "eqFreq3", "EQ Freq 3", "EQ3 Freq", F, 20, 20000, 0.25, 1000, "1.0 kHz", true, 0 },
    {  81, "eqGain3", "EQ Gain 3", "EQ3 Gain", F, -24, 24, 1, 0, "0.0 dB", true, 0 },
    {  82, "eqQ3", "EQ Q 3", "", F, 0.1, 18, 0.3, 0.7, "Q 0.7", true, 0 },
    {  83, "eqMode3", "EQ Mode 3", "EQ3 Mode", I, 0, 5, 1, 0, "BELL", true, 0 },
    {  84, "eqOn3", "EQ On 3", "", S, 0, 1, 1, 1, "On", true, 0 },
    {  85, "eqFreq4", "EQ Freq 4", "EQ4 Freq", F, 20, 20000, 0.25, 2000, "2.0 kHz", true, 0 },
    {  86, "eqGain4", "EQ Gain 4", "EQ4 Gain", F, -24, 24, 1, 0, "0.0 dB", true, 0 },
    {  87, "eqQ4", "EQ Q 4", "", F, 0.1, 18, 0.3, 0.7, "Q 0.7", true, 0 },
    {  88, "eqMode4", "EQ Mode 4", "EQ4 Mode", I, 0, 5, 1, 0, "BELL", true, 0 },
    {  89, "eqOn4", "EQ On 4", "", S, 0, 1, 1, 1, "On", true, 0 },
    {  90, "eqFreq5", "EQ Freq 5", "EQ5 Freq", F, 20, 20000, 0.25, 4000, "4.0 kHz", true, 0 },
    {  91, "eqGain5", "EQ Gain 5", "EQ5 Gain", F, -24, 24, 1, 0, "0.0 dB", true, 0 },
    {  92, "eqQ5", "EQ Q 5", "", F, 0.1, 18, 0.3, 0.7, "Q 0.7", true, 0 },
    {  93, "eqMode5", "EQ Mode 5", "EQ5 Mode", I, 0, 5, 1, 0, "BELL", true, 0 },
    {  94, "eqOn5", "EQ On 5", "", S, 0, 1, 1, 1, "On", true, 0 },
    {  95, "eqFreq6", "EQ Freq 6", "EQ6 Freq", F, 20, 20000, 0.25, 8000, "8.0 kHz", true, 0 },
    {  96, "eqGain6", "EQ Gain 6", "EQ6 Gain", F, -24, 24, 1, 0, "0.0 dB", true, 0 },
    {  97, "eqQ6", "EQ Q 6", "", F, 0.1, 18, 0.3, 0.7, "Q 0.7", true, 0 },
    {  98, "eqMode6", "EQ Mode 6", "EQ6 Mode", I, 0, 5, 1, 0, "BELL", true, 0 },
    {  99, "eqOn6", "EQ On 6", "", S, 0, 1, 1, 1, "On", true, 0 },
    { 100, "eqFreq7", "EQ Freq 7", "EQ7 Freq", F, 20, 20000, 0.25, 16000, "16.0 kHz", true, 0 },
    { 101, "eqGain7", "EQ Gain 7", "EQ7 Gain", F, -24, 24, 1, 0, "0.0 dB", true, 0 },
    { 102, "eqQ7", "EQ Q 7", "", F, 0.1, 18, 0.3, 0.7, "Q 0.7", true, 0 },
    { 103, "eqMode7", "EQ Mode 7", "EQ7 Mode", I, 0, 5, 1, 3, "LOW PASS", true, 0 },
    { 104, "eqOn7", "EQ On 7", "", S, 0, 1, 1, 0, "Off", true, 0 },
    { 105, "output", "Master", "", F, 0, 1.5, 1, 1, "100%", true, 0 },
    { 106, "pan", "Pan", "", F, -1, 1, 1, 0, "CENTER", true, 0 },
    { 107, "attack", "Attack", "", F, 0.001, 2, 0.5, 0.007, "7 ms", true, 0 },
    { 108, "decay", "Decay", "", F, 0.001, 2, 0.5, 0.08, "80 ms", true, 0 },
    { 109, "sustain", "Sustain", "", F, 0, 1, 1, 0.75, "75%", true, 0 },
    { 110, "release", "Release", "", F, 0.001, 2, 0.5, 0.06, "60 ms", true, 0 },
    { 111, "fAttack", "Filter Attack", "Filt Atk", F, 0.001, 2, 0.5, 0.004, "4 ms", true, 0 },
    { 112, "fDecay", "Filter Decay", "Filt Dec", F, 0.001, 2, 0.5, 0.22, "220 ms", true, 0 },
    { 113, "fSustain", "Filter Sustain", "Filt Sus", F, 0, 1, 1, 0, "0%", true, 0 },
    { 114, "fRelease", "Filter Release", "Filt Rel", F, 0.001, 2, 0.5, 0.2, "200 ms", true, 0 },
    { 115, "ampAtkCrv", "Amp Atk Curve", "AmpA Crv", F, -1, 1, 1, 0, "0%", true, 0 },
    { 116, "ampDecCrv", "Amp Dec Curve", "AmpD Crv", F, -1, 1, 1, -0.5, "-50%", true, 0 },
    { 117, "ampRelCrv", "Amp Rel Curve", "AmpR Crv", F, -1, 1, 1, -0.5, "-50%", true, 0 },
    { 118, "filtAtkCrv", "Filt Atk Curve", "FltA Crv", F, -1, 1, 1, 0, "0%", true, 0 },
    { 119, "filtDecCrv", "Filt Dec Curve", "FltD Crv", F, -1, 1, 1, -0.5, "-50%", true, 0 },
    { 120, "filtRelCrv", "Filt Rel Curve", "FltR Crv", F, -1, 1, 1, -0.5, "-50%", true, 0 },
    { 121, "velAmt", "Vel Amt", "", F, 0, 1, 1, 0.5, "50%", true, 0 },
    { 122, "arpOn", "Arp On", "", S, 0, 1, 1, 0, "Off", false, 0 },
    { 123, "arpPattern", "Arp Pattern", "Arp Patt", I, 0, 5, 1, 0, "UP", false, 0 },
    { 124, "arpRate", "Arp Rate", "", I, 0, 7, 1, 4, "1/16", false, 0 },
    { 125, "arpOctaves", "Arp Octaves", "Arp Oct", I, 1, 4, 1, 1, "1 oct", false, 0 },
    { 126, "arpGate", "Arp Gate", "", F, 0.05, 1, 1, 0.5, "50%", false, 0 },
    { 127, "arpSwing", "Arp Swing", "ArpSwing", F, 0, 0.75, 1, 0, "0%", false, 0 },
    { 128, "arpLatch", "Arp Latch", "ArpLatch", S, 0, 1, 1, 0, "Off", false, 0 },
    { 129, "clipOn", "Clip On", "", S, 0, 1, 1, 0, "Off", true, 0 },
    { 130, "filterBody", "Body", "", F, 0, 1, 1, 1, "100%", true, 0 },
    { 131, "haloAmount", "Halo Amount", "Halo", F, 0, 1, 1, 0, "0%", true, 0 },
    { 132, "haloBloom", "Halo Bloom", "HaloBlm", F, 0.15, 1, 0.5, 0.4, "400 ms", true, 0 },
    { 133, "haloRes", "Halo Ring", "HaloRing", F, 0, 1, 1, 0.5, "50%", true, 0 },
    { 134, "haloTone", "Halo Tone", "HaloTone", F, 0, 1, 1, 0.5, "50%", true, 0 },
    { 135, "haloWidth", "Halo Width", "HaloWdth", F, 0, 1, 1, 0.6, "60%", true, 0 },
    { 136, "haloOn", "Halo On", "HaloOn", S, 0, 1, 1, 1, "On", true, 0 },
    { 137, "reverbLowCut", "Reverb Low Cut", "RevLoCut", F, 20, 1000, 0.35, 20, "OFF", true, 0 },
    { 138, "reverbHighCut", "Reverb High Cut", "RevHiCut", F, 1000, 20000, 0.4, 20000, "OFF", true, 0 },
    { 139, "reverbPreDelay", "Reverb Pre-Delay", "RevPreDl", F, 0, 0.25, 0.5, 0, "0 ms", true, 0 },
    { 140, "reverbBassMono", "Reverb Bass Mono", "RevBMono", F, 20, 300, 0.6, 20, "OFF", true, 0 },
    { 141, "delayLowCut", "Delay Low Cut", "DlyLoCut", F, 20, 1000, 0.35, 20, "OFF", true, 0 },
    { 142, "delayHighCut", "Delay High Cut", "DlyHiCut", F, 1000, 20000, 0.4, 20000, "OFF", true, 0 },
    { 143, "delaySync", "Delay Sync", "DlySync", S, 0, 1, 1, 0, "Off", true, 0 },
    { 144, "delayDiv", "Delay Division", "Dly Div", I, 0, 12, 1, 5, "1/8", true, 0 },
    { 145, "delayBassMono", "Delay Bass Mono", "DlyBMono", F, 20, 300, 0.6, 20, "OFF", true, 0 },
    { 146, "chorusBassMono", "Chorus Bass Mono", "ChoBMono", F, 20, 300, 0.6, 20, "OFF", true, 0 },
    { 147, "distOut", "Dist Output", "Dst Out", F, -24, 24, 1, 0, "0.0 dB", true, 0 },
    { 148, "compMix", "Comp Mix", "", F, 0, 1, 1, 1, "100%", true, 0 },
    { 149, "haloModLfo", "Halo LFO Mod", "HaloLFO", S, 0, 1, 1, 0, "Off", true, 0 },
    { 150, "haloModFilter", "Halo Filter Mod", "HaloFilt", S, 0, 1, 1, 0, "Off", true, 0 },
    { 151, "haloModEnv", "Halo Env Mod", "HaloEnv", S, 0, 1, 1, 0, "Off", true, 0 },
    { 152, "haloPitch", "Halo Pitch", "HaloPtch", I, -24, 24, 1, 0, "0 st", true, 1 },
    { 153, "lfoSync", "LFO Rate Mode", "LFO Mode", S, 0, 1, 1, 0, "Hz", true, 1 },
    { 154, "lfoDiv", "LFO Beat Rate", "LFO Beat", I, 0, 26, 1, 16, "1/4", true, 1 },
};
} // namespace

TEST_F (ParamLayout, GoldenTableOfEveryParameter)
{
    const auto& params = processor.getParameters();
    // With both sizes equal to the constant and each row checked at its own index, no parameter of
    // the layout can be left out of the table unnoticed.
    ASSERT_EQ ((int) std::size (kGolden), nolvparams::kNumParameters);
    ASSERT_EQ (params.size(), nolvparams::kNumParameters);

    int counts[4] = {};

    for (const auto& row : kGolden)
    {
        // Names the row in any failure below, since most of the checks print bare values.
        SCOPED_TRACE (juce::String (row.index) + " " + row.id);
        ASSERT_LT (row.index, params.size());
        // The list holds the base type; the ID, the range and the conversions live in
        // RangedAudioParameter. The ASSERT after it stops the test before a null pointer is used.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[row.index]);
        ASSERT_NE (p, nullptr);

        EXPECT_EQ (p->getParameterIndex(), row.index);
        EXPECT_EQ (p->getParameterID(), juce::String (row.id));
        // Lookup by ID and lookup by index must reach the same object, or hosts and the synth's
        // own code could be talking about different parameters.
        EXPECT_EQ (state.getParameter (row.id), p);
        EXPECT_EQ (p->getVersionHint(), row.version);
        EXPECT_EQ (p->isAutomatable(), row.automatable);
        // The units are already in the value texts, and a host that adds the label to the text
        // would show them twice.
        EXPECT_EQ (p->getLabel(), juce::String());
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_FALSE (p->isMetaParameter());

        // Name, and what a host with a length limit one short of it gets.
        const juce::String name (row.name), shortName (row.shortName);
        EXPECT_EQ (p->getName (1024), name);
        // One character short of the full name, so that it cannot fit. "Pulse Width 1" has 13
        // characters and at 12 gives "PW 1"; "Osc Mix" has no short name and is cut to "Osc Mi".
        const auto limit = name.length() - 1;
        EXPECT_EQ (p->getName (limit), (shortName.isEmpty() ? name : shortName).substring (0, limit));

        // The range alone does not give the class away: the filter slope is an int parameter and
        // the switches are not, yet both run from 0 to 1 in steps of 1. The class matters because
        // it decides how typed text is read.
        const bool kindMatches = (row.kind == F && dynamic_cast<NolvFloatParam*> (p) != nullptr)
                              || (row.kind == I && dynamic_cast<NolvIntParam*> (p) != nullptr)
                              || (row.kind == S && dynamic_cast<NolvSwitchParameter*> (p) != nullptr)
                              || (row.kind == C && dynamic_cast<juce::AudioParameterChoice*> (p) != nullptr);
        EXPECT_TRUE (kindMatches);
        // Counts the table's own kinds; the check just above ties them to the real classes.
        ++counts[row.kind];

        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, (float) row.start);
        EXPECT_FLOAT_EQ (range.end, (float) row.end);
        EXPECT_FLOAT_EQ (range.skew, (float) row.skew);
        EXPECT_FALSE (range.symmetricSkew);
        // An interval of 0 means continuous. The int, switch and choice parameters move in whole
        // steps.
        EXPECT_EQ (range.interval, row.kind == F ? 0.0f : 1.0f);

        // The default is kept as a normalised, skewed float, so turning it back loses some bits.
        // The tolerance grows with the value: 0.008 Hz for the cutoff's 800, and a flat 0.00001
        // for values up to 1.
        EXPECT_NEAR (p->convertFrom0to1 (p->getDefaultValue()), row.defaultValue, 1.0e-5 * std::max (1.0, std::abs (row.defaultValue)));
        EXPECT_EQ (p->getValue(), p->getDefaultValue());   // every parameter starts at its default
        EXPECT_EQ (p->getText (p->getDefaultValue(), 1024), juce::String (row.defaultText));
    }

    // The four add up to 155. They catch a row whose kind was changed together with the layout
    // without the change being meant.
    EXPECT_EQ (counts[F], 101);
    EXPECT_EQ (counts[I], 26);
    EXPECT_EQ (counts[S], 26);
    EXPECT_EQ (counts[C], 2);
}

TEST_F (ParamLayout, SkewedPositionsFollowTheRange)
{
    // The position is the share of the range raised to the skew. For the attack, 0.006 of 1.999 is
    // 0.0030, and its square root puts 7 ms at about 0.055.
    EXPECT_NEAR (param ("attack").getDefaultValue(), std::pow ((0.007 - 0.001) / 1.999, 0.5), 1.0e-6);
    // 800 Hz is 780 of 17980, only 4.3 percent of the range, but the fourth root puts it at about
    // 0.456, close to the middle of the knob.
    EXPECT_NEAR (param ("cutoff").getDefaultValue(), std::pow ((800.0 - 20.0) / 17980.0, 0.25), 1.0e-6);
    // The same formula through convertTo0to1, so a given value and a stored default are shown to
    // use one curve: 0.6 of 17.9 to the power 0.3 is about 0.361.
    EXPECT_NEAR (param ("eqQ0").convertTo0to1 (0.7f), std::pow ((0.7 - 0.1) / 17.9, 0.3), 1.0e-6);
}

TEST_F (ParamLayout, TypedTextSetsTheRightPlainValue)
{
    struct Case { const char* id; const char* text; float value; };
    // Expected values are after the range's limits: "100%" of delay feedback ends at 0.95, "100
    // ms" of bloom rises to 0.15 s, and "+1 oct" for the sub falls to -1, its top. The slope is
    // typed in dB but stored as 0 or 1, and text it cannot read gives 1. The divisions have lists
    // of their own: "1/4d" is 10 for the delay, while "1/4" is 16 for the LFO.
    const Case cases[] = {
        // oscillators, sub, unison
        { "osc1Wave", "sq", 1.0f }, { "osc2Wave", "pulse", 4.0f },
        { "subWave", "SQR", 1.0f }, { "subWave", "sq", 0.0f }, { "subWave", "sqr", 0.0f },  // choices match exactly
        { "subOct", "-2", -2.0f }, { "subOct", "+1 oct", -1.0f }, { "subOct", "-5", -2.0f },
        { "detune", "35", 0.35f }, { "unisonVoices", "4 voices", 4.0f }, { "unisonVoices", "20", 8.0f },
        { "coarse", "-7 st", -7.0f }, { "octave", "+1", 1.0f },
        // filter and envelopes
        { "cutoff", "1.2k", 1200.0f }, { "cutoff", "25000", 18000.0f }, { "cutoff", "5", 20.0f },
        { "filterSlope", "12", 0.0f }, { "filterSlope", "12 dB", 0.0f }, { "filterSlope", "24", 1.0f }, { "filterSlope", "x", 1.0f },
        { "filterLP", "HPF", 0.0f }, { "filterLP", "lpf", 1.0f },
        { "attack", "1.5", 1.5f }, { "attack", "250", 0.25f }, { "attack", "12 ms", 0.012f },
        { "ampAtkCrv", "+30", 0.3f }, { "ampDecCrv", "-50%", -0.5f },
        { "resonance", "Q 8", 8.0f }, { "satMode", "FOLD", 3.0f },
        // LFO, arpeggiator
        { "lfoRate", "0.5 Hz", 0.5f }, { "lfoRate", "50", 20.0f },
        { "lfoSync", "beat", 1.0f }, { "lfoSync", "hz", 0.0f },
        { "lfoDiv", "4 bars", 4.0f }, { "lfoDiv", "1/8 t", 21.0f },
        { "lfoShape", "s&h", 4.0f }, { "modwheelDest", "vib", 3.0f },
        { "arpOctaves", "3 oct", 3.0f }, { "arpRate", "1/8t", 3.0f }, { "arpRate", "1/1", 4.0f },
        // effects
        { "reverbLowCut", "off", 20.0f }, { "delayLowCut", "100", 100.0f }, { "chorusBassMono", "OFF", 20.0f },
        { "reverbHighCut", "OFF", 20000.0f }, { "delayHighCut", "8k", 8000.0f },
        { "compRatio", "8:1", 8.0f }, { "compThr", "-12 dB", -12.0f }, { "compThr", "6", 0.0f },
        { "delayFb", "100%", 0.95f }, { "chorusFb", "100%", 0.7f },
        { "delayDiv", "1/4d", 10.0f }, { "delayTime", "500 ms", 0.5f },
        // halo, EQ, output
        { "haloPitch", "+12", 12.0f }, { "haloPitch", "30", 24.0f }, { "haloPitch", "-7 st", -7.0f },
        { "haloBloom", "100 ms", 0.15f },
        { "eqMode5", "notch", 5.0f }, { "eqMode5", "lo", 1.0f }, { "eqMode2", "hi", 2.0f },
        { "eqFreq4", "2.5k", 2500.0f }, { "eqGain3", "+3", 3.0f },
        { "pan", "L 30", -0.3f }, { "pan", "center", 0.0f }, { "output", "150", 1.5f }, { "output", "200%", 1.5f },
    };

    // The value has been through a normalised, skewed float, so the tolerance is relative above 1:
    // 20000 may be off by 2, and 0.35 by 0.0001.
    for (const auto& c : cases)
        EXPECT_NEAR (typed (c.id, c.text), c.value, 1.0e-4f * std::max (1.0f, std::abs (c.value))) << c.id << " <- " << c.text;
}

TEST_F (ParamLayout, ShownTextForPlainValues)
{
    struct Case { const char* id; float value; const char* text; };
    // Values that cannot be positive and negative alike do without the plus: make-up runs from 0
    // to 18 and shows "6.0 dB", while the distortion output runs from -24 to 24 and shows "+6.0
    // dB". A gain of -0.02 rounds to zero and loses its minus sign. Stored indexes come out as
    // names, so a slope of 0 reads "12 dB".
    const Case cases[] = {
        { "cutoff", 18000.0f, "18.0 kHz" }, { "filterSlope", 0.0f, "12 dB" }, { "filterLP", 0.0f, "HPF" },
        { "arpOctaves", 1.0f, "1 oct" }, { "arpOctaves", 4.0f, "4 oct" },
        { "lfoSync", 1.0f, "BEAT" }, { "lfoDiv", 0.0f, "8 BARS D" }, { "lfoDiv", 26.0f, "1/32 T" },
        { "delayHighCut", 8000.0f, "8.0 kHz" }, { "compThr", -12.0f, "-12.0 dB" },
        { "compMakeup", 6.0f, "6.0 dB" }, { "distOut", 6.0f, "+6.0 dB" },
        { "haloPitch", 12.0f, "+12 st" }, { "haloPitch", -7.0f, "-7 st" }, { "haloBloom", 0.15f, "150 ms" },
        { "eqGain2", 3.0f, "+3.0 dB" }, { "eqGain2", -0.02f, "0.0 dB" }, { "eqMode0", 4.0f, "HI PASS" },
        { "pan", 0.0f, "CENTER" }, { "pan", 1.0f, "R 100" }, { "pan", -0.3f, "L 30" }, { "output", 1.5f, "150%" },
        { "unisonVoices", 3.0f, "3 voices" }, { "subWave", 2.0f, "TRI" }, { "satMode", 1.0f, "HARD" },
        { "attack", 2.0f, "2.00 s" }, { "modwheelDest", 1.0f, "LFO DEP" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (shown (c.id, c.value), juce::String (c.text)) << c.id;
}

// No typed text can put a non-finite value into any parameter: NaN or infinity reads like text
// that is not a number, which each parameter already knows how to handle.
TEST_F (ParamLayout, NonFiniteTextActsLikeNonNumericText)
{
    // Walks the live list instead of a table, so a parameter added later is covered without any
    // change here.
    for (auto* p : processor.getParameters())
    {
        // Each parameter gives its own answer to text without a number, and it need not be 0: the
        // filter slope goes to 1, its 24 dB setting. So the reference is asked for, not assumed.
        const auto notANumber = p->getValueForText ("abc");

        for (auto* t : kNonFiniteTexts)
        {
            const auto v = p->getValueForText (t);
            ASSERT_TRUE (std::isfinite (v)) << p->getName (100) << " <- " << t;
            // Exact equality is right here: both texts have to take the same path, with no
            // arithmetic on them that could differ.
            EXPECT_EQ (v, notANumber) << p->getName (100) << " <- " << t;
        }

        // Finite but far out of range: the first two exceed a float, and the last one exceeds a
        // 32-bit int. They have to stop at the ends of the range.
        for (auto* t : { "1e300", "-1e300", "99999999999" })
        {
            const auto v = p->getValueForText (t);
            // NaN would fail both comparisons, so this also shows that the result is a real
            // number.
            EXPECT_TRUE (v >= 0.0f && v <= 1.0f) << p->getName (100) << " <- " << t;
        }
    }

    // Huge numbers reach the end of the range on their own side, here the top for the cutoff and
    // the bottom for the pitch.
    EXPECT_FLOAT_EQ (typed ("cutoff", "1e300"), 18000.0f);
    EXPECT_FLOAT_EQ (typed ("haloPitch", "-1e300"), -24.0f);
    // "inf" is not a very large number here: it reads as no number, which gives 0 Hz, and the
    // range lifts that to 20, the bottom and not the top.
    EXPECT_FLOAT_EQ (typed ("cutoff", "inf"), 20.0f);
}
