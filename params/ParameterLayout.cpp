/*
 * Builds the complete parameter list that the plug-in's value tree state is created from.
 * createLayout adds the parameters one after another through a local builder, which makes each
 * object, checks its position and class against the table behind ParamId, and finally hands them
 * over as a layout. The small attribute helpers pair a function that writes a value as text with
 * one that reads it back. The add calls must follow the table's order exactly, and a mismatch ends
 * the process. Ranges, skews and defaults are set here, while IDs come from the table.
 */
#include "params/ParameterLayout.h"

#include <cstdio>
#include <cstdlib>

#include "params/ParamClasses.h"
#include "params/ParamIds.h"
#include "params/TempoDivisions.h"
#include "params/ValueText.h"

namespace nolvparams
{
namespace
{
using P = ParamId;
using FloatAttr = juce::AudioParameterFloatAttributes;
using IntAttr = juce::AudioParameterIntAttributes;

// Owns the parameters until build moves them into the layout, so one builder serves for one build.
// The typed add methods differ in the object they create and the class they claim; the checks sit
// in the private add.
class LayoutBuilder
{
public:
    // The interval of 0 makes the range continuous. A skew below 1 gives the low end more of the
    // control's travel: for 20 to 20000 with skew 0.25, the middle position is 20 + 19980 * 0.5^4,
    // about 1269. The version becomes the ID's version hint, which JUCE uses to keep Audio Unit
    // parameter order stable when parameters are added later.
    void addFloat (ParamId p, const juce::String& name, const juce::String& shortName,
                   float start, float end, float skew, float defaultValue, const FloatAttr& attributes,
                   int version = 0)
    {
        add (p, ParamClass::Float, std::make_unique<NolvFloatParam> (juce::ParameterID (idOf (p), version), name, shortName,
                                                                     juce::NormalisableRange<float> (start, end, 0.0f, skew),
                                                                     defaultValue, attributes));
    }

    // Leaves the Values argument at its default, numbers, so getAllValueStrings returns an empty
    // list for these parameters.
    void addInt (ParamId p, const juce::String& name, const juce::String& shortName,
                 int minValue, int maxValue, int defaultValue, const IntAttr& attributes, int version = 0)
    {
        add (p, ParamClass::Int, std::make_unique<NolvIntParam> (juce::ParameterID (idOf (p), version), name, shortName,
                                                                 minValue, maxValue, defaultValue, attributes));
    }

    // An integer parameter whose values are names (its attributes give the text of each).
    void addNamed (ParamId p, const juce::String& name, const juce::String& shortName,
                   int minValue, int maxValue, int defaultValue, const IntAttr& attributes, int version = 0)
    {
        // For the table this is still an Int; only the names flag differs, and it makes
        // getAllValueStrings list the texts. The attributes must therefore have a text for each
        // value from minValue to maxValue.
        add (p, ParamClass::Int, std::make_unique<NolvIntParam> (juce::ParameterID (idOf (p), version), name, shortName,
                                                                 minValue, maxValue, defaultValue, attributes,
                                                                 NolvIntParam::Values::names));
    }

    // Empty on and off texts fall back to "On" and "Off" in the parameter. The automatable flag is
    // a plain argument here because the switch takes no JUCE attributes object.
    void addSwitch (ParamId p, const juce::String& name, bool defaultOn,
                    const juce::String& shortName = {}, const juce::String& onText = {},
                    const juce::String& offText = {}, bool automatable = true, int version = 0)
    {
        add (p, ParamClass::Switch, std::make_unique<NolvSwitchParameter> (juce::ParameterID (idOf (p), version), name, defaultOn,
                                                                           shortName, onText, offText, automatable));
    }

    // The stored value is an index into choices, so their order is part of saved state. The
    // default is fixed at the first entry.
    void addChoice (ParamId p, const juce::String& name, const juce::StringArray& choices)
    {
        add (p, ParamClass::Choice, std::make_unique<juce::AudioParameterChoice> (juce::ParameterID (idOf (p), 0), name, choices, 0));
    }

    juce::AudioProcessorValueTreeState::ParameterLayout build()
    {
        // add has already checked each position, so what can still be wrong is a missing tail:
        // without the last call the size would be 154 instead of 155.
        if ((int) params.size() != kNumParameters)
            layoutFault ("parameters missing from the layout");
        return { params.begin(), params.end() };
    }

private:
    // The layout and the parameter table must agree on position and class; a parameter added out of
    // order would be read through the wrong index by the render path, so it stops the plug-in at
    // construction in every build, where every test sees it.
    [[noreturn]] static void layoutFault (const char* what)
    {
        // Does not return, which add relies on: otherwise a mismatched parameter would still be
        // appended after the message.
        std::fprintf (stderr, "Nolv Bass Synth: parameter layout fault: %s\n", what);
        std::abort();
    }

    void add (ParamId p, ParamClass cls, std::unique_ptr<juce::RangedAudioParameter> param)
    {
        // The size before the push is the index the new parameter will get. cutoff has index 21,
        // so exactly 21 parameters must have been added before it; a skipped, repeated or swapped
        // call fails here with the ID of the parameter being added.
        if (indexOf (p) != (int) params.size())
            layoutFault (idOf (p));
        // Catches a parameter added with the wrong method, such as addInt for an ID the table
        // lists as Choice.
        if (classOf (p) != cls)
            layoutFault (idOf (p));
        params.push_back (std::move (param));
    }

private:
    // Position in this vector is the host index, so entries are only ever appended.
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> params;
};

// The two filter slopes: 0 is 12 dB per octave, anything else 24.
IntAttr filterSlopeAttr()
{
    // When reading text, anything that does not start with "12" selects 24 dB, including empty
    // text.
    return intText ([] (int v) { return juce::String (v == 0 ? "12 dB" : "24 dB"); },
                              [] (const juce::String& s) { return s.trim().startsWith ("12") ? 0 : 1; });
}

// The signed and unsigned forms differ in how they show a value and share one reader, as the two
// Hz forms below do.
FloatAttr percentAttr()       { return floatText (percent, percentFrom); }
FloatAttr signedPercentAttr() { return floatText (signedPercent, percentFrom); }
FloatAttr centsAttr()         { return floatText (cents, centsFrom); }
FloatAttr hzAttr()            { return floatText (hz, hzFrom); }
FloatAttr rateHzAttr()        { return floatText (rateHz, hzFrom); }
FloatAttr secondsAttr()       { return floatText (seconds, secondsFrom); }
FloatAttr panAttr()           { return floatText (pan, panFrom); }
// The integer units share a single reader too; only the text written for a value depends on the
// unit.
IntAttr octavesAttr()         { return intText (octaves, integer); }
IntAttr semitonesAttr()       { return intText (semitones, integer); }
IntAttr voicesAttr()          { return intText (voices, integer); }

// Adds 40 parameters, indices 65 to 104, and so must be called right after the four single EQ
// controls.
void addEqBands (LayoutBuilder& b)
{
    // A name's position is the mode number that is stored, so reordering the names would change
    // what saved modes mean.
    const juce::StringArray modeNames { "BELL", "LO SHELF", "HI SHELF", "LOW PASS", "HI PASS", "NOTCH" };
    constexpr float bandFreq[8] = { 80.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 4000.0f, 8000.0f, 16000.0f };
    // By default band 0 is a high pass (4) and band 7 a low pass (3), with bells between them. The
    // two outer bands start switched off.
    constexpr int bandMode[8] = { 4, 0, 0, 0, 0, 0, 0, 3 };
    constexpr juce::uint8 bandOn[8] = { 0, 1, 1, 1, 1, 1, 1, 0 };

    // The five calls must stay in this order, because eqBandParam computes an index from a stride
    // of 5: the frequency of band 2 is 65 + 5 * 2 = 75. Swapping two of them fails the position
    // check in add.
    for (int i = 0; i < 8; ++i)
    {
        // Bands count from 0 in the visible names too, so band 3 reads "EQ Freq 3", or "EQ3 Freq"
        // when shortened.
        const juce::String n (i);
        b.addFloat (eqBandParam (P::eqFreq0, i), "EQ Freq " + n, "EQ" + n + " Freq", 20.0f, 20000.0f, 0.25f, bandFreq[i], hzAttr());
        b.addFloat (eqBandParam (P::eqGain0, i), "EQ Gain " + n, "EQ" + n + " Gain", -24.0f, 24.0f, 1.0f, 0.0f, dbAttr (true));
        // The skew of 0.3 spreads out the low Q values: the middle of the control is about 1.9,
        // not the 9.05 a linear range would give.
        b.addFloat (eqBandParam (P::eqQ0, i), "EQ Q " + n, {}, 0.1f, 18.0f, 0.3f, 0.7f, qAttr());
        b.addNamed (eqBandParam (P::eqMode0, i), "EQ Mode " + n, "EQ" + n + " Mode", 0, 5, bandMode[i], enumText (modeNames));
        b.addSwitch (eqBandParam (P::eqOn0, i), "EQ On " + n, bandOn[i] != 0);
    }
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    LayoutBuilder b;
    // Shared by both oscillators, so one number means the same wave in each. The five names must
    // match the range 0 to 4 used below.
    const juce::StringArray oscWaves { "SAW", "SQR", "TRI", "SINE", "PULSE" };

    // Oscillators, sub, noise and unison (0-20)
    b.addNamed (P::osc1Wave, "Osc 1 Wave", "Osc1Wave", 0, 4, 0, enumText (oscWaves));
    b.addNamed (P::osc2Wave, "Osc 2 Wave", "Osc2Wave", 0, 4, 0, enumText (oscWaves));
    // Not offered for automation, but it still takes index 2 so that the parameters after it keep
    // theirs.
    b.addFloat (P::oscMix, "Osc Mix", {}, 0.0f, 1.0f, 1.0f, 0.5f, percentAttr().withAutomatable (false));
    // Stops short of 0 and 1 at both ends, where a pulse wave would turn into a constant level.
    b.addFloat (P::pulseWidth, "Pulse Width 1", "PW 1", 0.05f, 0.95f, 1.0f, 0.5f, percentAttr());
    b.addFloat (P::pulseWidth2, "Pulse Width 2", "PW 2", 0.05f, 0.95f, 1.0f, 0.5f, percentAttr());
    b.addInt (P::octave, "Octave 1", {}, -2, 2, 0, octavesAttr());
    b.addInt (P::octave2, "Octave 2", {}, -2, 2, 0, octavesAttr());
    b.addInt (P::coarse1, "Coarse 1", {}, -12, 12, 0, semitonesAttr());
    b.addInt (P::coarse, "Coarse 2", {}, -12, 12, 0, semitonesAttr());
    // The value is held as 0 to 1, not in cents; cents appear only through the text functions.
    // Oscillator 2 starts at 0.2 and oscillator 1 at 0.
    b.addFloat (P::detune1, "Detune 1", {}, 0.0f, 1.0f, 1.0f, 0.0f, centsAttr());
    b.addFloat (P::detune, "Detune 2", {}, 0.0f, 1.0f, 1.0f, 0.2f, centsAttr());
    b.addFloat (P::level1, "Level 1", {}, 0.0f, 1.0f, 1.0f, 1.0f, percentAttr());
    b.addFloat (P::level2, "Level 2", {}, 0.0f, 1.0f, 1.0f, 1.0f, percentAttr());
    b.addFloat (P::sub, "Sub", {}, 0.0f, 1.0f, 1.0f, 0.4f, percentAttr());
    // Only -2 and -1 exist, and the default is the upper limit.
    b.addInt (P::subOct, "Sub Oct", {}, -2, -1, -1, octavesAttr());
    b.addChoice (P::subWave, "Sub Wave", { "SINE", "SQR", "TRI" });
    b.addSwitch (P::subOn, "Sub On", true);
    b.addSwitch (P::subPhaseReset, "Sub Phase Reset", true, "SubReset");
    b.addFloat (P::noise, "Noise", {}, 0.0f, 1.0f, 1.0f, 0.0f, percentAttr());
    b.addInt (P::unisonVoices, "Voices", {}, 1, 8, 1, voicesAttr());
    b.addFloat (P::unisonDetune, "Uni Detune", "Spread", 0.0f, 1.0f, 1.0f, 0.3f, percentAttr());

    // Filter (21-26)
    b.addFloat (P::cutoff, "Cutoff", {}, kCutoffRangeHz.getStart(), kCutoffRangeHz.getEnd(), 0.25f, 800.0f, hzAttr());
    // Has the same limits as the EQ Q controls but is linear, so its middle position is 9.05.
    b.addFloat (P::resonance, "Resonance", "Reso", 0.1f, 18.0f, 1.0f, 4.0f, qAttr());
    b.addFloat (P::filterEnvAmt, "Filter Env", "Env Amt", 0.0f, 1.0f, 1.0f, 0.35f, percentAttr());
    b.addFloat (P::filterBassComp, "Filter Bass Comp", "BassComp", 0.0f, 1.0f, 1.0f, 1.0f, percentAttr());
    // Off is a second setting here, not a bypass text: the two states read "LPF" and "HPF".
    b.addSwitch (P::filterLP, "Low Pass", true, {}, "LPF", "HPF");
    b.addNamed (P::filterSlope, "Filter Slope", "Slope", 0, 1, 1, filterSlopeAttr());

    // Glide, LFO and mod wheel (27-33)
    b.addFloat (P::glide, "Glide", {}, 0.0f, 1.0f, 1.0f, 0.0f, percentAttr());
    b.addFloat (P::lfoRate, "LFO Rate", {}, 0.1f, 20.0f, 1.0f, 2.0f, rateHzAttr());
    b.addFloat (P::lfoDepth, "LFO Depth", "LFO Dpth", 0.0f, 1.0f, 1.0f, 0.0f, percentAttr());
    b.addNamed (P::lfoShape, "LFO Shape", "LFO Shp", 0, 4, 0, enumText ({ "SINE", "TRI", "SAW", "SQR", "S&H" }));
    b.addNamed (P::lfoDest, "LFO Dest", {}, 0, 3, 0, enumText ({ "FILTER", "PITCH", "AMP", "PAN" }));
    // Default 0 is "OFF". The maximum of 4 has to stay one less than the number of names.
    b.addNamed (P::modwheelDest, "MW Dest", {}, 0, 4, 0,
                enumText ({ "OFF", "LFO DEP", "CUTOFF", "VIBRATO", "SUB" }));
    b.addFloat (P::modwheelAmt, "MW Amt", {}, 0.0f, 1.0f, 1.0f, 0.5f, percentAttr());

    // Saturator (34-36)
    b.addFloat (P::drive, "Drive", {}, 0.0f, 1.0f, 1.0f, 0.3f, percentAttr());
    b.addFloat (P::satMix, "Sat Mix", {}, 0.0f, 1.0f, 1.0f, 1.0f, percentAttr());
    b.addChoice (P::satMode, "Sat Mode", { "SOFT", "HARD", "TUBE", "FOLD" });

    // Effect switches and effects (37-60)
    b.addSwitch (P::delayOn, "Delay On", true);
    // Delay, chorus and distortion start switched on while their mix controls further down default
    // to 0, so both defaults together make up the initial state.
    b.addSwitch (P::chorusOn, "Chorus On", true, "ChorusOn");
    b.addSwitch (P::distOn, "Dist On", true);
    b.addSwitch (P::reverbOn, "Reverb On", true, "ReverbOn");
    b.addSwitch (P::compOn, "Comp On", true);
    b.addFloat (P::compThr, "Comp Thr", {}, -40.0f, 0.0f, 1.0f, 0.0f, dbAttr (true));
    b.addFloat (P::compRatio, "Comp Ratio", "CmpRatio", 1.0f, 20.0f, 1.0f, 4.0f, ratioAttr());
    // The skew of 0.4 favours short times: the middle of the control is about 0.036 s in a range
    // that ends at 0.2 s.
    b.addFloat (P::compAtk, "Comp Atk", {}, 0.001f, 0.2f, 0.4f, 0.01f, secondsAttr());
    b.addFloat (P::compRel, "Comp Rel", {}, 0.01f, 1.0f, 0.5f, 0.1f, secondsAttr());
    b.addFloat (P::compMakeup, "Comp Makeup", "CompGain", 0.0f, 18.0f, 1.0f, 0.0f, dbAttr (false));
    b.addFloat (P::reverb, "Reverb", {}, 0.0f, 1.0f, 1.0f, 0.2f, percentAttr());
    b.addFloat (P::reverbSize, "Reverb Size", "Rev Size", 0.0f, 1.0f, 1.0f, 0.75f, percentAttr());
    b.addFloat (P::reverbDamp, "Reverb Damp", "Rev Damp", 0.0f, 1.0f, 1.0f, 0.78f, percentAttr());
    b.addFloat (P::delayTime, "Delay Time", "Dly Time", 0.01f, 2.0f, 0.4f, 0.3f, secondsAttr());
    // The top is 0.95 because repeats fed back at a gain of 1 would no longer die away.
    b.addFloat (P::delayFb, "Delay Feedback", "Dly Fdbk", 0.0f, 0.95f, 1.0f, 0.35f, percentAttr());
    b.addFloat (P::delayMix, "Delay Mix", "Dly Mix", 0.0f, 1.0f, 1.0f, 0.0f, percentAttr());
    b.addSwitch (P::delayPingPong, "Delay Ping-Pong", false, "PingPong");
    b.addFloat (P::chorusRate, "Chorus Rate", "Cho Rate", 0.1f, 8.0f, 1.0f, 1.2f, rateHzAttr());
    b.addFloat (P::chorusDepth, "Chorus Depth", "Cho Dpth", 0.0f, 1.0f, 1.0f, 0.4f, percentAttr());
    b.addFloat (P::chorusFb, "Chorus Fb", "Cho Fdbk", 0.0f, 0.7f, 1.0f, 0.0f, percentAttr());
    b.addFloat (P::chorusMix, "Chorus Mix", "Cho Mix", 0.0f, 1.0f, 1.0f, 0.0f, percentAttr());
    b.addFloat (P::distDrive, "Dist Drive", "DstDrive", 0.0f, 1.0f, 1.0f, 0.4f, percentAttr());
    b.addFloat (P::distTone, "Dist Tone", "DstTone", 0.0f, 1.0f, 1.0f, 0.5f, percentAttr());
    b.addFloat (P::distMix, "Dist Mix", {}, 0.0f, 1.0f, 1.0f, 0.0f, percentAttr());

    // EQ (61-104): four single controls read by nothing, then eight bands of five
    b.addFloat (P::eqLow, "EQ Low", {}, -15.0f, 15.0f, 1.0f, 0.0f, dbAttr (true).withAutomatable (false));
    // These controls hold indices 61 to 64. Leaving one out would make the next add call fail its
    // position check.
    b.addFloat (P::eqMid, "EQ Mid", {}, -15.0f, 15.0f, 1.0f, 0.0f, dbAttr (true).withAutomatable (false));
    b.addFloat (P::eqHigh, "EQ High", {}, -15.0f, 15.0f, 1.0f, 0.0f, dbAttr (true).withAutomatable (false));
    b.addFloat (P::eqMidFreq, "EQ Mid Freq", "EQ MidFq", 200.0f, 5000.0f, 0.4f, 1000.0f, hzAttr().withAutomatable (false));
    addEqBands (b);

    // Output (105-106)
    b.addFloat (P::output, "Master", {}, 0.0f, 1.5f, 1.0f, 1.0f, percentAttr());
    b.addFloat (P::pan, "Pan", {}, -1.0f, 1.0f, 1.0f, 0.0f, panAttr());

    // Envelopes and velocity (107-121)
    b.addFloat (P::attack, "Attack", {}, 0.001f, 2.0f, 0.5f, 0.007f, secondsAttr());
    // Envelope times start at 1 ms, not 0. With a skew of 0.5 the middle of the control is about
    // 0.5 s, a quarter of the way up the range.
    b.addFloat (P::decay, "Decay", {}, 0.001f, 2.0f, 0.5f, 0.08f, secondsAttr());
    b.addFloat (P::sustain, "Sustain", {}, 0.0f, 1.0f, 1.0f, 0.75f, percentAttr());
    b.addFloat (P::release, "Release", {}, 0.001f, 2.0f, 0.5f, 0.06f, secondsAttr());
    b.addFloat (P::fAttack, "Filter Attack", "Filt Atk", 0.001f, 2.0f, 0.5f, 0.004f, secondsAttr());
    b.addFloat (P::fDecay, "Filter Decay", "Filt Dec", 0.001f, 2.0f, 0.5f, 0.22f, secondsAttr());
    b.addFloat (P::fSustain, "Filter Sustain", "Filt Sus", 0.0f, 1.0f, 1.0f, 0.0f, percentAttr());
    b.addFloat (P::fRelease, "Filter Release", "Filt Rel", 0.001f, 2.0f, 0.5f, 0.2f, secondsAttr());
    b.addFloat (P::ampAtkCrv, "Amp Atk Curve", "AmpA Crv", -1.0f, 1.0f, 1.0f, 0.0f, signedPercentAttr());
    // The decay and release curves default to -0.5 and the attack curves to 0, for the amplitude
    // and the filter envelope alike.
    b.addFloat (P::ampDecCrv, "Amp Dec Curve", "AmpD Crv", -1.0f, 1.0f, 1.0f, -0.5f, signedPercentAttr());
    b.addFloat (P::ampRelCrv, "Amp Rel Curve", "AmpR Crv", -1.0f, 1.0f, 1.0f, -0.5f, signedPercentAttr());
    b.addFloat (P::filtAtkCrv, "Filt Atk Curve", "FltA Crv", -1.0f, 1.0f, 1.0f, 0.0f, signedPercentAttr());
    b.addFloat (P::filtDecCrv, "Filt Dec Curve", "FltD Crv", -1.0f, 1.0f, 1.0f, -0.5f, signedPercentAttr());
    b.addFloat (P::filtRelCrv, "Filt Rel Curve", "FltR Crv", -1.0f, 1.0f, 1.0f, -0.5f, signedPercentAttr());
    b.addFloat (P::velAmt, "Vel Amt", {}, 0.0f, 1.0f, 1.0f, 0.5f, percentAttr());

    // Arpeggiator (kept in layout, state and presets; not automatable) and clip (122-129)
    b.addSwitch (P::arpOn, "Arp On", false, {}, {}, {}, false);
    b.addNamed (P::arpPattern, "Arp Pattern", "Arp Patt", 0, 5, 0,
                enumText ({ "UP", "DOWN", "UP/DN", "DN/UP", "RAND", "PLAY" }).withAutomatable (false));
    // Default 4 is "1/16". The list runs from the longest step to the shortest.
    b.addNamed (P::arpRate, "Arp Rate", {}, 0, 7, 4,
                enumText ({ "1/2", "1/4", "1/8", "1/8T", "1/16", "1/16T", "1/32", "1/32T" }).withAutomatable (false));
    b.addInt (P::arpOctaves, "Arp Octaves", "Arp Oct", 1, 4, 1, countAttr ("oct").withAutomatable (false));
    b.addFloat (P::arpGate, "Arp Gate", {}, 0.05f, 1.0f, 1.0f, 0.5f, percentAttr().withAutomatable (false));
    b.addFloat (P::arpSwing, "Arp Swing", "ArpSwing", 0.0f, 0.75f, 1.0f, 0.0f, percentAttr().withAutomatable (false));
    // The empty on and off texts are passed only to reach the last argument, which turns
    // automation off.
    b.addSwitch (P::arpLatch, "Arp Latch", false, "ArpLatch", {}, {}, false);
    b.addSwitch (P::clipOn, "Clip On", false);

    // Filter body (130)
    b.addFloat (P::filterBody, "Body", {}, 0.0f, 1.0f, 1.0f, 1.0f, percentAttr());

    // Halo resonator (131-136)
    b.addFloat (P::haloAmount, "Halo Amount", "Halo", 0.0f, 1.0f, 1.0f, 0.0f, percentAttr());
    b.addFloat (P::haloBloom, "Halo Bloom", "HaloBlm", 0.15f, 1.0f, 0.5f, 0.4f, secondsAttr());
    b.addFloat (P::haloRes, "Halo Ring", "HaloRing", 0.0f, 1.0f, 1.0f, 0.5f, percentAttr());
    b.addFloat (P::haloTone, "Halo Tone", "HaloTone", 0.0f, 1.0f, 1.0f, 0.5f, percentAttr());
    b.addFloat (P::haloWidth, "Halo Width", "HaloWdth", 0.0f, 1.0f, 1.0f, 0.6f, percentAttr());
    b.addSwitch (P::haloOn, "Halo On", true, "HaloOn");

    // Effect cut and bass-mono filters, later effect controls (137-148)
    b.addFloat (P::reverbLowCut, "Reverb Low Cut", "RevLoCut", 20.0f, 1000.0f, 0.35f, 20.0f, hzOffAtMinAttr (20.0f));
    // The upper limit appears three times: as range end, as default and as the argument of the
    // text helper. Change them together. The low-cut and bass-mono controls repeat their lower
    // limit of 20 in the same way.
    b.addFloat (P::reverbHighCut, "Reverb High Cut", "RevHiCut", 1000.0f, 20000.0f, 0.4f, 20000.0f, hzOffAtMaxAttr (20000.0f));
    b.addFloat (P::reverbPreDelay, "Reverb Pre-Delay", "RevPreDl", 0.0f, 0.25f, 0.5f, 0.0f, secondsAttr());
    b.addFloat (P::reverbBassMono, "Reverb Bass Mono", "RevBMono", 20.0f, 300.0f, 0.6f, 20.0f, hzOffAtMinAttr (20.0f));
    b.addFloat (P::delayLowCut, "Delay Low Cut", "DlyLoCut", 20.0f, 1000.0f, 0.35f, 20.0f, hzOffAtMinAttr (20.0f));
    b.addFloat (P::delayHighCut, "Delay High Cut", "DlyHiCut", 1000.0f, 20000.0f, 0.4f, 20000.0f, hzOffAtMaxAttr (20000.0f));
    b.addSwitch (P::delaySync, "Delay Sync", false, "DlySync");
    // Runs from the shortest division to the longest, the opposite of arpRate, so the two number
    // scales are not interchangeable. Default 5 is "1/8".
    b.addNamed (P::delayDiv, "Delay Division", "Dly Div", 0, 12, 5,
                enumText ({ "1/32", "1/16T", "1/16", "1/8T", "1/16D", "1/8", "1/4T", "1/8D", "1/4", "1/2T", "1/4D", "1/2", "1/1" }));
    b.addFloat (P::delayBassMono, "Delay Bass Mono", "DlyBMono", 20.0f, 300.0f, 0.6f, 20.0f, hzOffAtMinAttr (20.0f));
    b.addFloat (P::chorusBassMono, "Chorus Bass Mono", "ChoBMono", 20.0f, 300.0f, 0.6f, 20.0f, hzOffAtMinAttr (20.0f));
    b.addFloat (P::distOut, "Dist Output", "Dst Out", -24.0f, 24.0f, 1.0f, 0.0f, dbAttr (true));
    b.addFloat (P::compMix, "Comp Mix", {}, 0.0f, 1.0f, 1.0f, 1.0f, percentAttr());

    // Halo modulation switches and pitch (149-152)
    b.addSwitch (P::haloModLfo, "Halo LFO Mod", false, "HaloLFO");
    b.addSwitch (P::haloModFilter, "Halo Filter Mod", false, "HaloFilt");
    b.addSwitch (P::haloModEnv, "Halo Env Mod", false, "HaloEnv");
    // The first parameter with version hint 1; the two LFO sync parameters below share it, and
    // those above keep 0.
    b.addInt (P::haloPitch, "Halo Pitch", "HaloPtch", -24, 24, 0, semitonesAttr(), 1);

    // LFO tempo sync (153-154)
    b.addSwitch (P::lfoSync, "LFO Rate Mode", false, "LFO Mode", "BEAT", "Hz", true, 1);
    // The maximum follows the size of the division table, but the default 16 is a fixed position
    // in it. Inserting a division before that entry would make the default point at a different
    // one.
    b.addNamed (P::lfoDiv, "LFO Beat Rate", "LFO Beat", 0, kNumLfoDivs - 1, 16, lfoDivisionAttributes(), 1);

    return b.build();
}
} // namespace nolvparams
