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
    // The base class leaves these overrides pure virtual, so each needs a body, but the layout
    // tests use the processor only as the owner of the parameter list.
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

// GoogleTest builds a new fixture for each TEST_F, so every layout test starts from a fresh
// processor with its parameters at their defaults.
class ParamLayout : public ::testing::Test
{
protected:
    // Must stay declared before the state: members are built in declaration order and destroyed in
    // reverse, and the state refers to this processor for its whole life.
    DummyProcessor processor;
    // Constructing the state hands the layout's parameters over to the processor, which is why
    // tests can also walk processor.getParameters(). The nullptr means there is no undo manager.
    juce::AudioProcessorValueTreeState state { processor, nullptr, "NolvBassSynth", nolvparams::createLayout() };

    // Looks up a parameter by ID. ASSERT_NE cannot be used here because it returns from the
    // function without a value, so an unknown ID is recorded as a failure and then thrown, which
    // ends the test before the null pointer is used.
    juce::RangedAudioParameter& param (const char* id)
    {
        auto* p = state.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        if (p == nullptr)
            throw std::runtime_error (std::string ("no parameter ") + id);
        return *p;
    }

    // Plain value that typed text sets, as the host would apply it.
    float typed (const char* id, const juce::String& text)
    {
        // getValueForText gives a position from 0 to 1, so it has to go back through the range to
        // be compared in plain units. Clamping and snapping are therefore part of the result:
        // "25000" typed into the cutoff comes back as 18000.
        auto& p = param (id);
        return p.convertFrom0to1 (p.getValueForText (text));
    }

    // Text shown for a plain value.
    juce::String shown (const char* id, float plain)
    {
        // The plain value is turned into a position first, since getText takes 0 to 1. The limit
        // of 1024 is far longer than the texts expected here, so nothing is cut.
        auto& p = param (id);
        return p.getText (p.convertTo0to1 (plain), 1024);
    }
};

// These four helpers call the stored text functions directly, with no parameter in between, so no
// range clamps or snaps the value. The length limit of 3 is shorter than nearly all the expected
// texts, so a function that obeyed it would fail.
juce::String textOf (const juce::AudioParameterFloatAttributes& a, float v) { return a.getStringFromValueFunction() (v, 3); }
float valueOf (const juce::AudioParameterFloatAttributes& a, const juce::String& s) { return a.getValueFromStringFunction() (s); }
juce::String textOf (const juce::AudioParameterIntAttributes& a, int v) { return a.getStringFromValueFunction() (v, 3); }
int valueOf (const juce::AudioParameterIntAttributes& a, const juce::String& s) { return a.getValueFromStringFunction() (s); }

// Texts that read as no usable number: NaN, infinities, and magnitudes beyond a double (an
// exponent beyond an int overflows the framework's own reader).
const char* const kNonFiniteTexts[] = { "nan", "-nan", "NaN", "inf", "-inf", "INF", "1e999", "-1e999", "1e999k", "nan%", "-nan ms",
                                        "1e4294967297" };
// Texts of a number too small for a double: they read as "0" does (the framework's own reader
// read the first as 30).
const char* const kUnderflowTexts[] = { "3e-4294967295", "-3e-4294967295 Hz", "5e-400", "1e-999" };
} // namespace

//==================================================================================================
// Value -> text
TEST (ValueText, TextFunctionsRoundTiesToEvenAndKeepTheirUnits)
{
    struct Case { juce::String got, expected; };
    // Sign and unit are chosen after rounding. 0.004 as a signed percent is 0.4, which rounds to 0
    // and so gets no plus; 0.9996 s is 999.6 ms, which rounds to 1000 and so is shown as "1.00 s"
    // and not as "1000 ms".
    const Case cases[] = {
        { nolvparams::percent (0.5f), "50%" },
        { nolvparams::percent (0.125f), "12%" },   // 12.5 rounds to even
        { nolvparams::percent (0.145f), "14%" },   // 14.5 rounds to even
        { nolvparams::percent (0.135f), "14%" },   // the float product lies just above 13.5
        { nolvparams::percent (1.5f), "150%" },
        { nolvparams::signedPercent (0.25f), "+25%" },
        { nolvparams::signedPercent (0.0f), "0%" },
        { nolvparams::signedPercent (-0.5f), "-50%" },
        { nolvparams::signedPercent (0.004f), "0%" },
        { nolvparams::cents (0.2f), "20 ct" },
        { nolvparams::octaves (1), "+1 oct" },
        { nolvparams::octaves (0), "0 oct" },
        { nolvparams::octaves (-2), "-2 oct" },
        { nolvparams::semitones (7), "+7 st" },
        { nolvparams::semitones (-12), "-12 st" },
        { nolvparams::semitones (0), "0 st" },
        { nolvparams::voices (1), "1 voice" },
        { nolvparams::voices (2), "2 voices" },
        { nolvparams::voices (4), "4 voices" },
        { nolvparams::hz (800.0f), "800 Hz" },
        { nolvparams::hz (999.4f), "999 Hz" },
        { nolvparams::hz (999.6f), "1.0 kHz" },    // the Hz value already rounds to 1000
        { nolvparams::hz (18000.0f), "18.0 kHz" },
        { nolvparams::rateHz (2.0f), "2.0 Hz" },
        { nolvparams::rateHz (1.2f), "1.2 Hz" },
        { nolvparams::q (0.7f), "Q 0.7" },
        { nolvparams::q (4.0f), "Q 4.0" },
        { nolvparams::ratio (4.0f), "4.0:1" },
        { nolvparams::seconds (0.007f), "7 ms" },
        { nolvparams::seconds (1.5f), "1.50 s" },
        { nolvparams::seconds (0.0005f), "0 ms" },
        { nolvparams::seconds (0.9996f), "1.00 s" },
        { nolvparams::pan (0.004f), "CENTER" },
        { nolvparams::pan (0.005f), "CENTER" },    // 0.5 rounds to even: 0
        { nolvparams::pan (-0.3f), "L 30" },
        { nolvparams::pan (1.0f), "R 100" },
        { nolvparams::pan (-1.0f), "L 100" },
    };

    // EXPECT rather than ASSERT, so that one wrong text does not hide the rows after it.
    for (const auto& c : cases)
        EXPECT_EQ (c.got, c.expected);
}

TEST (ValueText, AttributeBuildersShowAndReadTheirUnits)
{
    // The flag decides whether positive values carry a plus: 6 is "+6.0 dB" with it and "6.0 dB"
    // without. Negative values keep their minus, and a value that rounds to zero has no sign.
    const auto dbPlus = nolvparams::dbAttr (true);
    const auto dbPlain = nolvparams::dbAttr (false);
    EXPECT_EQ (textOf (dbPlus, 0.04f), "0.0 dB");
    EXPECT_EQ (textOf (dbPlus, -0.04f), "0.0 dB"); // never "-0.0"
    EXPECT_EQ (textOf (dbPlus, 6.0f), "+6.0 dB");
    EXPECT_EQ (textOf (dbPlus, 3.5f), "+3.5 dB");
    EXPECT_EQ (textOf (dbPlus, -12.0f), "-12.0 dB");
    EXPECT_EQ (textOf (dbPlain, 6.0f), "6.0 dB");
    EXPECT_FLOAT_EQ (valueOf (dbPlus, "-6 dB"), -6.0f);

    // OFF covers a small zone above the minimum, not just the minimum itself: 20.5 is still OFF,
    // and 20.6 is the first value here shown as a number, "21 Hz". Reading goes the other way:
    // "off" in any case, with spaces around it, gives the minimum, and a bare number is plain Hz.
    const auto offMin = nolvparams::hzOffAtMinAttr (20.0f);
    EXPECT_EQ (textOf (offMin, 20.0f), "OFF");
    EXPECT_EQ (textOf (offMin, 20.5f), "OFF");
    EXPECT_EQ (textOf (offMin, 20.6f), "21 Hz");
    EXPECT_EQ (textOf (offMin, 1000.0f), "1.0 kHz");
    EXPECT_FLOAT_EQ (valueOf (offMin, "Off"), 20.0f);
    EXPECT_FLOAT_EQ (valueOf (offMin, "  off "), 20.0f);
    EXPECT_FLOAT_EQ (valueOf (offMin, "150"), 150.0f);

    // The zone at the top ends where the text would change: 19949 Hz is 19.949 kHz and shows as
    // "19.9 kHz", while 19950 is already OFF, so "20.0 kHz" does not appear just below the
    // maximum.
    const auto offMax = nolvparams::hzOffAtMaxAttr (20000.0f);
    EXPECT_EQ (textOf (offMax, 19950.0f), "OFF");
    EXPECT_EQ (textOf (offMax, 20000.0f), "OFF");
    EXPECT_EQ (textOf (offMax, 19949.0f), "19.9 kHz");
    EXPECT_FLOAT_EQ (valueOf (offMax, "Off"), 20000.0f);
    EXPECT_FLOAT_EQ (valueOf (offMax, "8k"), 8000.0f);

    EXPECT_EQ (textOf (nolvparams::qAttr(), 0.7f), "Q 0.7");
    EXPECT_FLOAT_EQ (valueOf (nolvparams::qAttr(), "Q 2.5"), 2.5f);
    EXPECT_EQ (textOf (nolvparams::ratioAttr(), 4.0f), "4.0:1");
    EXPECT_FLOAT_EQ (valueOf (nolvparams::ratioAttr(), "8:1"), 8.0f);

    // A count has neither a sign nor a plural: 2 gives "2 oct" here, where octaves (2) would carry
    // a plus.
    const auto count = nolvparams::countAttr ("oct");
    EXPECT_EQ (textOf (count, 2), "2 oct");
    EXPECT_EQ (textOf (count, 1), "1 oct");
    EXPECT_EQ (valueOf (count, "3 oct"), 3);

    // The text functions ignore the host's length limit (the host cuts them itself).
    EXPECT_EQ (nolvparams::floatText (nolvparams::hz, nolvparams::hzFrom).getStringFromValueFunction() (18000.0f, 2), "18.0 kHz");
}

TEST (ValueText, EnumTextMatchesNameThenPrefixThenIndex)
{
    // An entry's position in this list is the parameter value, so the order of the names matters
    // both for the numbers and for which name a short prefix finds.
    const auto waves = nolvparams::enumText ({ "SAW", "SQR", "TRI", "SINE", "PULSE" });
    struct Case { const char* text; int index; };
    // A number counts as an index only when the whole text is digits: "3" gives 3, but "1.5" and
    // "-1" fall through to 0, as unknown words and empty text do. "99999999999" does not fit an
    // int and must still clamp to the last index instead of wrapping.
    const Case cases[] = {
        { "sine", 3 }, { "SINE", 3 }, { " tri ", 2 },
        { "p", 4 }, { "S", 0 },          // first prefix match is "SAW"
        { "sq", 1 }, { "si", 3 },
        { "3", 3 }, { "9", 4 }, { "99999999999", 4 }, // digits past the last index clamp
        { "x", 0 }, { "", 0 }, { "-1", 0 }, { "1.5", 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (valueOf (waves, c.text), c.index) << c.text;

    // An index outside the list shows the nearest end, so 7 reads as the last name and -1 as the
    // first.
    EXPECT_EQ (textOf (waves, 7), "PULSE");
    EXPECT_EQ (textOf (waves, -1), "SAW");
    EXPECT_EQ (textOf (waves, 2), "TRI");
}

//==================================================================================================
// Text -> value
TEST (ValueText, ParsersReadUnitsAndBareNumbers)
{
    struct Case { const char* what; float got, expected; };
    // Bare numbers are read by size. For a percent, "50" means 50% but "1" and "0.5" are
    // fractions, so "1" gives 1.0 while "1%" gives 0.01. For seconds, "250" is taken as
    // milliseconds and gives 0.25, while "2" and "2.5" stay seconds; a written unit settles it.
    // Pan follows the percent rule after its side letter: "L 30" is -0.3 and "L 0.5" is -0.5.
    const Case cases[] = {
        { "percent 50", nolvparams::percentFrom ("50"), 0.5f },
        { "percent 50%", nolvparams::percentFrom ("50%"), 0.5f },
        { "percent 0.5", nolvparams::percentFrom ("0.5"), 0.5f },
        { "percent 1", nolvparams::percentFrom ("1"), 1.0f },
        { "percent 1%", nolvparams::percentFrom ("1%"), 0.01f },
        { "percent abc", nolvparams::percentFrom ("abc"), 0.0f },
        { "percent -50", nolvparams::percentFrom ("-50"), -0.5f },
        { "percent +30", nolvparams::percentFrom ("+30"), 0.3f },
        { "cents 20", nolvparams::centsFrom ("20 ct"), 0.2f },
        { "hz 2.5k", nolvparams::hzFrom ("2.5k"), 2500.0f },
        { "hz 2.5 KHZ", nolvparams::hzFrom ("2.5 KHZ"), 2500.0f },
        { "hz 440 Hz", nolvparams::hzFrom ("440 Hz"), 440.0f },
        { "seconds 250", nolvparams::secondsFrom ("250"), 0.25f },
        { "seconds 2", nolvparams::secondsFrom ("2"), 2.0f },
        { "seconds 2.5", nolvparams::secondsFrom ("2.5"), 2.5f },
        { "seconds 3 s", nolvparams::secondsFrom ("3 s"), 3.0f },
        { "seconds 12ms", nolvparams::secondsFrom ("12ms"), 0.012f },
        { "seconds 1.5 S", nolvparams::secondsFrom ("1.5 S"), 1.5f },
        { "pan L 30", nolvparams::panFrom ("L 30"), -0.3f },
        { "pan l30", nolvparams::panFrom ("l30"), -0.3f },
        { "pan -30", nolvparams::panFrom ("-30"), -0.3f },
        { "pan center", nolvparams::panFrom ("center"), 0.0f },
        { "pan 0.25", nolvparams::panFrom ("0.25"), 0.25f },
        { "pan R 100", nolvparams::panFrom ("R 100"), 1.0f },
        { "pan L 0.5", nolvparams::panFrom ("L 0.5"), -0.5f },
    };

    // The small tolerance is for float rounding in scaled results such as 12 ms becoming 0.012.
    for (const auto& c : cases)
        EXPECT_NEAR (c.got, c.expected, 1.0e-6f) << c.what;

    // integer() rounds the number it finds, unlike leadingInt() further down, which drops the
    // fraction: "2.5" gives 3 here, while "0.9" gives 0 there.
    EXPECT_EQ (nolvparams::integer ("+2 oct"), 2);
    EXPECT_EQ (nolvparams::integer ("-2.5"), -3);   // halves away from zero
    EXPECT_EQ (nolvparams::integer ("2.5"), 3);
    EXPECT_EQ (nolvparams::integer ("oct"), 0);
    // The number may stand anywhere in the text. In "x-1.5e2y" the letter before it is skipped,
    // the sign and exponent belong to it, and reading stops at the "y".
    EXPECT_DOUBLE_EQ (nolvparams::number ("x-1.5e2y"), -150.0);
    EXPECT_DOUBLE_EQ (nolvparams::number ("  .5"), 0.5);
    EXPECT_DOUBLE_EQ (nolvparams::number ("abc"), 0.0);
}

// Text that reads as NaN or infinity must never reach a parameter as a non-finite value: it
// counts as text that is not a number. Huge but finite numbers saturate instead of overflowing.
TEST (ValueText, NonFiniteTextCountsAsNoNumber)
{
    // Each reader is checked by itself, because a unit or suffix is applied after the number is
    // read: "1e999k" must not become infinite again through its factor of 1000.
    for (auto* t : kNonFiniteTexts)
    {
        SCOPED_TRACE (t);
        EXPECT_EQ (nolvparams::number (t), 0.0);
        EXPECT_EQ (nolvparams::integer (t), 0);
        EXPECT_EQ (nolvparams::percentFrom (t), 0.0f);
        EXPECT_EQ (nolvparams::centsFrom (t), 0.0f);
        EXPECT_EQ (nolvparams::hzFrom (t), 0.0f);
        EXPECT_EQ (nolvparams::secondsFrom (t), 0.0f);
        EXPECT_EQ (nolvparams::panFrom (t), 0.0f);
    }

    // This tells overflow and signed NaN apart from plain words, although number() gives 0 for
    // both. The sign makes the difference: "-nan" is reported here, while a bare "nan" is not, as
    // checked below.
    for (auto* t : { "-nan", "-inf", "1e999", "-1e999", "1e999k", "-nan ms", "x 1e999", "x 1e4294967297 ms" })
        EXPECT_TRUE (nolvparams::readsAsNonFinite (t)) << t;

    for (auto* t : kUnderflowTexts)
    {
        SCOPED_TRACE (t);
        // Too small is not the same as non-finite: such a text is a real number that reads as 0,
        // so it must not be treated as text without a number.
        EXPECT_FALSE (nolvparams::readsAsNonFinite (t));
        EXPECT_EQ (nolvparams::number (t), 0.0);
        EXPECT_EQ (nolvparams::hzFrom (t), nolvparams::hzFrom ("0"));
        EXPECT_EQ (nolvparams::secondsFrom (t), nolvparams::secondsFrom ("0"));
    }

    // Words with no number in them are plain non-numbers already.
    EXPECT_FALSE (nolvparams::readsAsNonFinite ("nan"));
    // 1e300 fits a double but not a float, so it is finite here and the limiting falls to the
    // conversions that follow.
    EXPECT_FALSE (nolvparams::readsAsNonFinite ("1e300"));
    EXPECT_FALSE (nolvparams::readsAsNonFinite ("banana"));
    EXPECT_TRUE (std::isfinite (nolvparams::percentFrom ("1e300")));
    // Even with the "k" the value is 1e303, still a finite double, and it is then held at the
    // largest float. The sign is kept, so the negative text ends at the lowest float.
    EXPECT_EQ (nolvparams::hzFrom ("1e300k"), std::numeric_limits<float>::max());
    EXPECT_EQ (nolvparams::hzFrom ("-1e300"), -std::numeric_limits<float>::max());
    EXPECT_EQ (nolvparams::integer ("1e300"), std::numeric_limits<int>::max());
    EXPECT_EQ (nolvparams::integer ("-1e300"), std::numeric_limits<int>::min());
    // leadingInt() reads digits up to the first other character and saturates at the ends of int,
    // so an eleven-digit number cannot wrap into a small or negative one.
    EXPECT_EQ (nolvparams::leadingInt ("99999999999"), std::numeric_limits<int>::max());
    EXPECT_EQ (nolvparams::leadingInt ("-99999999999"), std::numeric_limits<int>::min());
    EXPECT_EQ (nolvparams::leadingInt ("  42abc"), 42);
    EXPECT_EQ (nolvparams::leadingInt ("0.9"), 0);
    EXPECT_EQ (nolvparams::leadingInt ("abc"), 0);
}

//==================================================================================================
// Parameter classes
TEST (ParamClasses, NamesFallBackToTheShortNameAndAreCutToTheLimit)
{
    // The three cover the cases that matter: a short name much shorter than the full one, no short
    // name at all, and a short name just one character shorter than the name.
    nolvparams::NolvSwitchParameter subReset ({ "subPhaseReset", 0 }, "Sub Phase Reset", true, "SubReset");
    nolvparams::NolvFloatParam sub ({ "sub", 0 }, "Sub", {}, { 0.0f, 1.0f }, 0.4f, {});
    nolvparams::NolvIntParam mode ({ "eqMode3", 0 }, "EQ Mode 3", "EQ3 Mode", 0, 5, 0, {});

    struct Case { const juce::RangedAudioParameter* p; int limit; const char* expected; };
    // The full name is used whenever it fits, then the short name, and whatever is chosen is cut
    // to the limit. "Sub Phase Reset" has 15 characters, so 15 shows it whole, 14 falls back to
    // "SubReset", and 4 cuts that to "SubR". Without a short name the full name itself is cut, as
    // "Su" shows.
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
    nolvparams::NolvSwitchParameter sw ({ "delayOn", 0 }, "Delay On", true);
    EXPECT_EQ (sw.getValue(), 1.0f);
    EXPECT_EQ (sw.getDefaultValue(), 1.0f);

    // The threshold of 0.5 belongs to the on side, values outside 0 to 1 go to the nearer end, and
    // NaN turns the switch off.
    const float inputs[] = { 0.4999f, 0.5f, 0.0f, 1.0f, 0.75f, -3.0f, 7.0f, std::numeric_limits<float>::quiet_NaN() };
    // Pairs with the inputs by position, so both arrays must be changed together.
    const float stored[] = { 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f };

    // The order of the inputs matters, since the switch keeps its state between them. NaN comes
    // after 7, which leaves the switch on, so the 0 that follows shows that NaN is stored as off
    // and not simply ignored.
    for (size_t i = 0; i < std::size (inputs); ++i)
    {
        sw.setValue (inputs[i]);
        EXPECT_EQ (sw.getValue(), stored[i]) << inputs[i];
    }

    EXPECT_EQ (sw.getNumSteps(), 2);
    EXPECT_TRUE (sw.isDiscrete());
    EXPECT_TRUE (sw.isBoolean());
    EXPECT_TRUE (sw.isAutomatable());
    EXPECT_EQ (sw.getNormalisableRange().start, 0.0f);
    EXPECT_EQ (sw.getNormalisableRange().end, 1.0f);
    EXPECT_EQ (sw.getNormalisableRange().interval, 1.0f);
    EXPECT_EQ (sw.getLabel(), juce::String());

    // The empty arguments leave the short name and both texts at their defaults; the last one
    // turns automation off, which the switch above has on without asking for it.
    nolvparams::NolvSwitchParameter off ({ "arpOn", 0 }, "Arp On", false, {}, {}, {}, false);
    EXPECT_EQ (off.getValue(), 0.0f);
    EXPECT_EQ (off.getDefaultValue(), 0.0f);
    EXPECT_FALSE (off.isAutomatable());
}

TEST (ParamClasses, SwitchTextsBothWays)
{
    // One switch with its own texts and one with the default "On" and "Off", so that both sources
    // of text are covered.
    nolvparams::NolvSwitchParameter lp ({ "filterLP", 0 }, "Low Pass", true, {}, "LPF", "HPF");
    nolvparams::NolvSwitchParameter plain ({ "subOn", 0 }, "Sub On", true);

    EXPECT_EQ (lp.getText (1.0f, 1), "LPF");   // the length argument is ignored
    EXPECT_EQ (lp.getText (0.0f, 100), "HPF");
    EXPECT_EQ (plain.getText (0.5f, 0), "On");
    EXPECT_EQ (plain.getText (0.49f, 0), "Off");

    struct Case { const nolvparams::NolvSwitchParameter* p; const char* text; float value; };
    // A switch accepts its own texts and the general words, in any case and with spaces around
    // them, but not another switch's texts: "lpf" means on for the filter and nothing for the
    // plain one. Numbers count by their whole part, so "2" and "-1" are on while "0.9" is off.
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
    const auto names = nolvparams::lfoDivNames();
    // Nine note lengths, from 8 bars down to 1/32, each plain, dotted and triplet, make 27. The
    // size is asserted because the fixed indices below rely on it.
    ASSERT_EQ (names.size(), 27);
    EXPECT_EQ (names[0], "8 BARS D");
    EXPECT_EQ (names[16], "1/4");
    EXPECT_EQ (names[26], "1/32 T");
    EXPECT_EQ (names.joinIntoString (","),
               "8 BARS D,8 BARS,4 BARS D,8 BARS T,4 BARS,2 BARS D,4 BARS T,2 BARS,1 BAR D,2 BARS T,1 BAR,"
               "1/2 D,1 BAR T,1/2,1/4 D,1/2 T,1/4,1/8 D,1/4 T,1/8,1/16 D,1/8 T,1/16,1/32 D,1/16 T,1/32,1/32 T");

    // Quarter notes in 4/4; exactly one of bars and beats is set.
    auto quarters = [] (int i)
    {
        // Brings both kinds of length to one unit so they can be compared: "8 BARS T" is 16/3
        // bars, or 21.33 quarters, and "1/4" is 1 beat. Comparing the two conditions with != is
        // true only when exactly one of them holds.
        const auto& d = nolvparams::lfoDivision (i);
        EXPECT_TRUE ((d.bars > 0.0) != (d.beats > 0.0)) << i;
        return d.bars > 0.0 ? d.bars * 4.0 : d.beats;
    };

    // Strictly less, so two divisions of equal length would fail as well as a wrong order.
    for (int i = 1; i < nolvparams::kNumLfoDivs; ++i)
        EXPECT_LT (quarters (i), quarters (i - 1)) << names[i];

    for (int i = 0; i < names.size(); ++i)
    {
        const auto& n = names[i];
        // Dropping two characters removes " D" or " T" and leaves the plain name: "1/4 D" becomes
        // "1/4", found at 16. A plain name loses part of itself, as "1/4" becomes "1", which is
        // not in the list, so the loop skips it.
        const auto plain = names.indexOf (n.dropLastCharacters (2));

        if (plain < 0)
            continue;

        if (n.endsWith (" D"))
        {
            EXPECT_DOUBLE_EQ (quarters (i), 1.5 * quarters (plain)) << n;
        }
        else if (n.endsWith (" T"))
        {
            EXPECT_DOUBLE_EQ (quarters (i), 2.0 / 3.0 * quarters (plain)) << n;
        }
    }

    // Exact values, worked out from the names: 8 bars times 2/3 is 16/3 bars, a dotted half is 2
    // times 1.5 or 3 beats, and a 1/32 triplet is 1/8 of a beat times 2/3, or 1/12.
    EXPECT_EQ (nolvparams::lfoDivision (3).bars, 16.0 / 3.0);
    EXPECT_EQ (nolvparams::lfoDivision (11).beats, 3.0);
    EXPECT_EQ (nolvparams::lfoDivision (12).bars, 2.0 / 3.0);
    EXPECT_EQ (nolvparams::lfoDivision (26).beats, 1.0 / 12.0);
    // Comparing addresses shows that an index out of range returns the very entry at the nearer
    // end of the table.
    EXPECT_EQ (&nolvparams::lfoDivision (-5), &nolvparams::lfoDivision (0));
    EXPECT_EQ (&nolvparams::lfoDivision (99), &nolvparams::lfoDivision (26));
}

TEST (TempoDivisions, DivisionTextBothWays)
{
    // The key is what typed text and names are compared by: upper case, no spaces and no plural S,
    // so "1 bars" and "1 BAR" meet at "1BAR".
    EXPECT_EQ (nolvparams::lfoDivisionKey ("8 bars"), "8BAR");
    EXPECT_EQ (nolvparams::lfoDivisionKey ("8BAR"), "8BAR");
    EXPECT_EQ (nolvparams::lfoDivisionKey ("1/4 d"), "1/4D");

    const auto div = nolvparams::lfoDivisionAttributes();
    struct Case { const char* text; int index; };
    // Names and prefixes are tried before numbers, so "2" finds "2 BARS D" at 5 and not index 2.
    // "99" starts no key, so it is read as an index and clamped to 26.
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

    EXPECT_EQ (textOf (div, 40), "1/32 T");
    EXPECT_EQ (textOf (div, -3), "8 BARS D");
    EXPECT_EQ (textOf (div, 16), "1/4");
}

TEST_F (ParamLayout, SkewedPositionsFollowTheRange)
{
    // The position is the value's share of the range raised to the skew. For the attack, 0.007 s
    // in 0.001 to 2 is 0.006 / 1.999, about 0.0030, and its square root is about 0.055. For the
    // cutoff, 780 / 17980 to the power 0.25 is about 0.456.
    EXPECT_NEAR (param ("attack").getDefaultValue(), std::pow ((0.007 - 0.001) / 1.999, 0.5), 1.0e-6);
    EXPECT_NEAR (param ("cutoff").getDefaultValue(), std::pow ((800.0 - 20.0) / 17980.0, 0.25), 1.0e-6);
    EXPECT_NEAR (param ("eqQ0").convertTo0to1 (0.7f), std::pow ((0.7 - 0.1) / 17.9, 0.3), 1.0e-6);
}

TEST_F (ParamLayout, TypedTextSetsTheRightPlainValue)
{
    struct Case { const char* id; const char* text; float value; };
    // The values are what the parameter ends up with, after its range has limited the text. "100%"
    // delay feedback stops at 0.95, 20 voices become 8, and "+1 oct" for the sub, which reaches no
    // higher than -1, becomes -1. The slope treats text it does not know as 24 dB, value 1.
    // Division values are per parameter: "1/4d" is 10 for the delay, though the LFO list has it at
    // 14.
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

    // The value has gone to a float position and back through the skew, so the tolerance grows
    // with its size: 1.8 Hz at 18000, but 0.0001 for values up to 1.
    for (const auto& c : cases)
        EXPECT_NEAR (typed (c.id, c.text), c.value, 1.0e-4f * std::max (1.0f, std::abs (c.value))) << c.id << " <- " << c.text;
}

TEST_F (ParamLayout, ShownTextForPlainValues)
{
    struct Case { const char* id; float value; const char* text; };
    // Whether a plus is shown depends on the parameter and not on the unit: 6 dB is "6.0 dB" for
    // the makeup gain but "+6.0 dB" for the distortion output.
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

    // The texts must match exactly, so the small error of going to a position and back has to
    // vanish in the rounding of the text.
    for (const auto& c : cases)
        EXPECT_EQ (shown (c.id, c.value), juce::String (c.text)) << c.id;
}

// No typed text can put a non-finite value into any parameter: NaN or infinity reads like text
// that is not a number, which each parameter already knows how to handle.
TEST_F (ParamLayout, NonFiniteTextActsLikeNonNumericText)
{
    // Walks the processor's own list, so a parameter added to the layout is covered without a new
    // row here.
    for (auto* p : processor.getParameters())
    {
        // The fallback differs between parameters, so it is asked for and not assumed: unknown
        // text gives the slope its upper value but takes the cutoff to its lowest.
        const auto notANumber = p->getValueForText ("abc");

        for (auto* t : kNonFiniteTexts)
        {
            const auto v = p->getValueForText (t);
            ASSERT_TRUE (std::isfinite (v)) << p->getName (100) << " <- " << t;
            EXPECT_EQ (v, notANumber) << p->getName (100) << " <- " << t;
        }

        // A number too small for a double is 0, then clamped like any other value.
        if (dynamic_cast<juce::AudioParameterFloat*> (p) != nullptr)
        {
            // Compared with the result for "0", because where zero lands depends on the range: the
            // cutoff raises it to 20 Hz, while pan keeps it as its center.
            for (auto* t : kUnderflowTexts)
                EXPECT_EQ (p->getValueForText (t), p->getValueForText ("0")) << p->getName (100) << " <- " << t;
        }

        // Finite but huge numbers, including one beyond an int, must still give a position a host
        // can accept.
        for (auto* t : { "1e300", "-1e300", "99999999999" })
        {
            const auto v = p->getValueForText (t);
            EXPECT_TRUE (v >= 0.0f && v <= 1.0f) << p->getName (100) << " <- " << t;
        }
    }

    // Huge and infinite text part ways here: "1e300" is a number and goes to the top of the
    // cutoff, while "inf" reads as 0 and is raised to the bottom, 20.
    EXPECT_FLOAT_EQ (typed ("cutoff", "1e300"), 18000.0f);
    EXPECT_FLOAT_EQ (typed ("haloPitch", "-1e300"), -24.0f);
    EXPECT_FLOAT_EQ (typed ("cutoff", "inf"), 20.0f);
}

// Every parameter with a whole number of steps whose values are names (a wave, a destination, a
// division, "12 dB" or "24 dB" for the slope) lists them, one per step in the order of its
// values, so that the LV2 description can label each; one counted in numbers ("-2 oct", "+7 st",
// "3 voices") lists none. A value is a name when its text does not read as the value itself.
TEST_F (ParamLayout, ParametersOfNamedValuesListThem)
{
    int named = 0;
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        ASSERT_NE (ranged, nullptr);
        const auto& range = ranged->getNormalisableRange();
        // Continuous parameters have an interval of 0 and no steps to list.
        if (range.interval < 1.0f)
            continue;

        juce::StringArray texts;
        bool names = false;
        // Stepping a float by 1 is exact for whole numbers of this size, so the loop lands on
        // range.end and includes the last value.
        for (float v = range.start; v <= range.end; v += 1.0f)
        {
            const auto text = ranged->getText (ranged->convertTo0to1 (v), 1024);
            texts.add (text);
            // One mismatch is enough, because a name can agree with its value by chance: "Off"
            // contains no number and reads as 0, which is its value, but "On" also reads as 0
            // while its value is 1. "-2 oct" reads as -2 at every step of its kind, so it stays a
            // number.
            names = names || nolvparams::number (text) != (double) v;
        }
        SCOPED_TRACE (p->getName (100));
        if (names)
        {
            ++named;
            // Joined into one string, so that a wrong order, a missing entry and an extra one all
            // fail, and the message shows both lists in full.
            EXPECT_EQ (p->getAllValueStrings().joinIntoString (", ").toStdString(), texts.joinIntoString (", ").toStdString());
        }
        else
        {
            EXPECT_TRUE (p->getAllValueStrings().isEmpty()) << texts.joinIntoString (", ").toStdString();
        }
    }
    // The 26 switches, Sub Wave, Sat Mode and the 18 integer parameters of names.
    EXPECT_EQ (named, 46);
}
