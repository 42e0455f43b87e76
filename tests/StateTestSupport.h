/*
 * Moves a processor's state between three forms, so that a test can change it and see what came of
 * it. A test saves a blob, turns it into a tree, edits that, wraps it again and restores it. The
 * picture then reads the same settings straight from the live instance, and its comparison names
 * the fields that differ. Other helpers bring an instance far from its defaults, render it to
 * samples or check its ranges. The scratch folder redirects a setting that the whole process
 * shares, so it has to outlive the instances meant to use it.
 */
#pragma once
// Helpers for the plug-in state and user preset tests: save and restore blobs, edit the XML inside
// a blob, take a comparable picture of everything the state covers, render a short phrase.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/PlatformPaths.h"
#include "processor/PluginProcessor.h"
#include "tests/ProcessorProbe.h"
#include "tests/ClipDocumentProbe.h"

namespace statetest
{
using Proc = nolvprocessor::NolvBassSynthAudioProcessor;

inline juce::MemoryBlock save (Proc& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

inline void restore (Proc& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

inline juce::ValueTree treeOf (const juce::MemoryBlock& block)
{
    // A blob whose header or XML cannot be read gives a null pointer here and so an invalid tree,
    // which callers can test with isValid(). Attributes come back as text, so numbers need
    // converting by whoever reads them.
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize()))
        return juce::ValueTree::fromXml (*xml);
    return {};
}

inline juce::MemoryBlock blobOf (const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    // An invalid tree gives no XML, and the block is then returned empty.
    if (auto xml = tree.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

// The wrapper around arbitrary text: magic, length, the bytes, a zero byte.
inline juce::MemoryBlock wrapText (const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    // The length counts UTF-8 bytes, not characters, and leaves out the closing zero: "abc" gives
    // a length of 3 and a block of 4 + 4 + 3 + 1 = 12 bytes. The text is not parsed, so broken XML
    // can be wrapped too.
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

// Shifting makes the result the same on every host byte order: 0x01020304 is stored as 04 03 02
// 01. The destination needs four writable bytes but no alignment.
inline void putLittleEndian (juce::uint32 value, void* dest)
{
    auto* b = static_cast<juce::uint8*> (dest);
    for (int i = 0; i < 4; ++i)
        b[i] = (juce::uint8) (value >> (8 * i));
}

inline juce::RangedAudioParameter& param (Proc& p, const juce::String& id)
{
    auto* ranged = p.apvts().getParameter (id);
    // Throwing lets the function return a reference, and a mistyped id fails the test with its
    // name in the message instead of a null dereference.
    if (ranged == nullptr)
        throw std::runtime_error (("no parameter " + id).toStdString());
    return *ranged;
}

inline void setPlain (Proc& p, const juce::String& id, float plain)
{
    auto& r = param (p, id);
    // The conversion first snaps to the parameter's legal values, so a number beyond the range
    // lands on its end and a stepped parameter on a step. Going through the host notification also
    // reaches the parameter's listeners.
    r.setValueNotifyingHost (r.convertTo0to1 (plain));
}

inline float plain (Proc& p, const juce::String& id)
{
    auto& r = param (p, id);
    return r.convertFrom0to1 (r.getValue());
}

inline float defaultPlain (Proc& p, const juce::String& id)
{
    auto& r = param (p, id);
    return r.convertFrom0to1 (r.getDefaultValue());
}

// Everything the plug-in state carries or decides, in one comparable value.
struct Picture
{
    // Normalised values (0 to 1) with their ids, in the processor's own parameter order.
    std::vector<std::pair<juce::String, float>> params;
    // The index is the controller number, 0 to 127.
    std::vector<int> cc;
    juce::String clipText;
    int clipPatternIndex = 0, clipSnap = 0, clipScaleRoot = 0, clipScaleType = 0;
    bool clipTriplet = false;
    float uiScale = 0.0f;
    bool uiScaleChosen = false;
    int uiTab = 0;
    float presetTrim = 0.0f;
    int clipTrigger = 0, clipNoteSync = 0;
    int currentPreset = 0, currentProgram = 0;
    juce::String missingPresetName;
    size_t presetCount = 0;

    // Empty when equal, else the first fields that differ.
    juce::String differences (const Picture& o) const
    {
        juce::StringArray d;
        // Pairs are compared by position up to the shorter list; a difference in length is
        // reported on its own below. Floats are compared exactly, with no tolerance, so a NaN
        // counts as a difference even against itself.
        for (size_t i = 0; i < params.size() && i < o.params.size(); ++i)
            if (params[i] != o.params[i])
                d.add (params[i].first + " " + juce::String (params[i].second) + " vs " + juce::String (o.params[i].second));
        if (params.size() != o.params.size()) d.add ("parameter count");
        if (cc != o.cc) d.add ("ccMap");
        if (clipText != o.clipText) d.add ("clip " + clipText + " vs " + o.clipText);
        if (clipPatternIndex != o.clipPatternIndex) d.add ("clipPatternIndex");
        if (clipSnap != o.clipSnap) d.add ("clipSnap " + juce::String (clipSnap) + " vs " + juce::String (o.clipSnap));
        if (clipScaleRoot != o.clipScaleRoot) d.add ("clipScaleRoot");
        if (clipScaleType != o.clipScaleType) d.add ("clipScaleType");
        if (clipTriplet != o.clipTriplet) d.add ("clipTriplet");
        if (uiScale != o.uiScale) d.add ("uiScale");
        if (uiScaleChosen != o.uiScaleChosen) d.add ("uiScaleChosen");
        if (uiTab != o.uiTab) d.add ("uiTab");
        if (presetTrim != o.presetTrim) d.add ("presetTrim");
        if (clipTrigger != o.clipTrigger) d.add ("clipTrigger");
        if (clipNoteSync != o.clipNoteSync) d.add ("clipNoteSync");
        if (currentPreset != o.currentPreset) d.add ("currentPreset");
        if (currentProgram != o.currentProgram) d.add ("currentProgram");
        if (missingPresetName != o.missingPresetName) d.add ("missingPresetName");
        if (presetCount != o.presetCount) d.add ("preset count");
        return d.joinIntoString ("; ");
    }
};

inline Picture pictureOf (Proc& p)
{
    Picture s;
    // The base parameter type has no paramID to label an entry with, so only ranged parameters are
    // taken.
    for (auto* ap : p.getParameters())
        if (auto* r = dynamic_cast<juce::RangedAudioParameter*> (ap))
            s.params.emplace_back (r->paramID, r->getValue());
    for (int cc = 0; cc < 128; ++cc)
        s.cc.push_back (p.midiLearn().boundTo (cc));
    // Encoding the clip lets one string comparison cover its notes, and the text can be printed
    // when two pictures differ.
    s.clipText = nolvclip::encode (ClipDocumentProbe::clip (p.clipDocument()), ClipDocumentProbe::patternIndex (p.clipDocument()));
    s.clipPatternIndex = ClipDocumentProbe::patternIndex (p.clipDocument());
    s.clipSnap = p.clipDocument().snap();
    s.clipScaleRoot = p.clipDocument().scaleRoot();
    s.clipScaleType = p.clipDocument().scaleType();
    s.clipTriplet = p.clipDocument().triplet();
    s.uiScale = p.uiSettings().scale;
    s.uiScaleChosen = p.uiSettings().scaleChosen;
    s.uiTab = p.uiSettings().tab;
    s.presetTrim = p.shared().presetTrim.load();
    s.clipTrigger = p.shared().clipTrigger.load();
    s.clipNoteSync = p.shared().clipNoteSync.load();
    s.currentPreset = ProcessorProbe::currentPreset (p).index();
    s.currentProgram = ProcessorProbe::currentProgram (p);
    s.missingPresetName = ProcessorProbe::currentPreset (p).get().missingName;
    s.presetCount = ProcessorProbe::presets (p).size();
    return s;
}

// The instance's own state restored with a selection that names a preset its list does not hold
// (a state saved before that preset's file went away): the sound is what it was, and the current
// preset is gone, shown by that name.
inline void restoreWithGonePreset (Proc& p, const juce::String& name)
{
    auto tree = treeOf (save (p));
    tree.setProperty ("selPresetIndex", -1, nullptr);
    tree.setProperty ("selPresetName", name, nullptr);
    // With the index at -1 and the file removed, the name is the only one of these three
    // properties that still points to a preset.
    tree.removeProperty ("selPresetFile", nullptr);
    restore (p, blobOf (tree));
}

// User preset files of these names in the user preset folder, each saved as the user saves one:
// an instance made afterwards lists them after its factory bank.
inline void saveUserPresets (std::initializer_list<const char*> names)
{
    Proc saver;
    // A failed assertion leaves only this function, not the calling test.
    for (const auto* name : names)
        ASSERT_TRUE (saver.saveUserPreset (name)) << name;
}

// The entry of the list named so, -1 when none is.
inline int presetIndexOf (const Proc& p, const juce::String& name)
{
    const auto& list = ProcessorProbe::presets (p);
    // When names repeat, the lowest index wins.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name)
            return (int) i;
    return -1;
}

// A state far from the defaults in every part the blob carries.
inline void makeVaried (Proc& p)
{
    // The preset comes first so that the values set below lie over it and are not replaced by it.
    p.selectPreset (7);
    setPlain (p, "cutoff", 1234.0f);
    setPlain (p, "resonance", 2.5f);
    setPlain (p, "lfoSync", 1.0f);
    setPlain (p, "delayMix", 0.25f);
    setPlain (p, "osc1Wave", 1.0f);
    p.midiLearn().deserialiseMidiLearn ("cutoff:74,resonance:71");
    p.clipDocument().applyClipPattern (12);
    p.clipDocument().clipDrawNote (24 * 5, 24, 40);
    p.clipDocument().setSnap (3);
    p.clipDocument().setTriplet (true);
    p.clipDocument().setScaleRoot (2);
    p.clipDocument().setScaleType (5);
    p.uiSettings().scale = 1.25f;
    p.uiSettings().scaleChosen = true;
    p.uiSettings().tab = 2;
    p.shared().presetTrim = 0.7f;
    p.shared().clipTrigger = 1;
    p.shared().clipNoteSync = 1;
}

// A bassline phrase through the whole render path, both channels interleaved.
inline std::vector<float> renderPhrase (Proc& p, double rate = 48000.0, int block = 480, int blocks = 60)
{
    // JUCE's prepareToPlay does not itself store the rate and block size that the processor's
    // getters return, so they are set beforehand.
    p.setRateAndBufferSizeDetails (rate, block);
    p.prepareToPlay (rate, block);
    juce::AudioBuffer<float> buffer (2, block);
    std::vector<float> out;
    out.reserve ((size_t) (block * blocks * 2));
    const int notes[] = { 33, 45, 40, 36 };
    for (int b = 0; b < blocks; ++b)
    {
        juce::MidiBuffer midi;
        // Each group of 12 blocks plays one note, released in its ninth block. With the defaults
        // the first note starts at sample 17 and ends at 8 * 480 + 5 = 3845, and 60 blocks hold
        // five notes, the fifth being 33 again. The offsets lie inside the block so that events
        // fall between its edges; the block must be longer than 17 samples.
        if (b % 12 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, notes[(b / 12) % 4], (juce::uint8) 100), 17);
        if (b % 12 == 8)
            midi.addEvent (juce::MidiMessage::noteOff (1, notes[(b / 12) % 4]), 5);
        p.processBlock (buffer, midi);
        for (int i = 0; i < block; ++i)
        {
            out.push_back (buffer.getSample (0, i));
            out.push_back (buffer.getSample (1, i));
        }
    }
    p.releaseResources();
    return out;
}

inline bool allFinite (const std::vector<float>& v)
{
    // An empty vector passes, so a caller that needs sound must check the size as well.
    for (float x : v)
        if (! std::isfinite (x))
            return false;
    return true;
}

// Every value the state reaches stays finite and in range (fatal gtest failures on the first that
// does not).
inline void expectSane (Proc& p, int caseNumber)
{
    for (auto* ap : p.getParameters())
    {
        const float v = ap->getValue();
        // The assertions return from this function only, so a loop over many cases has to look for
        // a fatal failure itself to stop; the case number tells which one it was.
        ASSERT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << "case " << caseNumber;
    }
    const float trim = p.shared().presetTrim.load();
    ASSERT_TRUE (std::isfinite (trim) && trim >= 0.0f && trim <= 8.0f) << "case " << caseNumber;
    ASSERT_TRUE (std::isfinite (p.uiSettings().scale) && p.uiSettings().scale >= 0.25f && p.uiSettings().scale <= 5.0f) << "case " << caseNumber;
    ASSERT_TRUE (p.uiSettings().tab >= 0 && p.uiSettings().tab <= 3) << "case " << caseNumber;
    ASSERT_TRUE (ClipDocumentProbe::clip (p.clipDocument()).bars == 1 || ClipDocumentProbe::clip (p.clipDocument()).bars == 2 || ClipDocumentProbe::clip (p.clipDocument()).bars == 4) << "case " << caseNumber;
    ASSERT_TRUE (ClipDocumentProbe::clip (p.clipDocument()).count >= 0 && ClipDocumentProbe::clip (p.clipDocument()).count <= nolvclip::kMaxNotes) << "case " << caseNumber;
    // The index must stay below the number of patterns, whereas the note count above may equal its
    // maximum, which is a full clip.
    ASSERT_TRUE (ClipDocumentProbe::patternIndex (p.clipDocument()) >= 0 && ClipDocumentProbe::patternIndex (p.clipDocument()) < nolvclip::kNumClipPatterns) << "case " << caseNumber;
    ASSERT_TRUE (p.clipDocument().snap() >= 0 && p.clipDocument().snap() <= 3) << "case " << caseNumber;
}

inline juce::String randomToken (juce::Random& r)
{
    // The mix aims at different readers: numbers too large for a double (1e400) or a 32-bit int
    // (99999999999), characters XML must escape, and separators and fragments of the clip and
    // controller texts. The choice depends only on the generator passed in, so the same seed
    // repeats the same tokens.
    static const char* const tokens[] = { "nan", "inf", "-inf", "1e400", "-1e400", "", "0", "-1", "99999999999",
                                          "abc", "<", ">", "&", "\"", "&amp;", "&#0;", "note", "bar", ",", ":", "|",
                                          "v3|", "v3|4|3|0.24.40.0.7.9", "cutoff:74", "4.5", "1e-45" };
    return tokens[r.nextInt ((int) std::size (tokens))];
}

// Points the user data folder at a fresh scratch folder for one test and back afterwards.
class ScratchDataFolder
{
public:
    ScratchDataFolder()
        : previous (nolvplatform::applicationDataDirectory()),
          folder (previous.getNonexistentChildFile ("scratch", ""))
    {
        // getNonexistentChildFile only picks an unused name, so the folder has to be made before
        // it becomes the override.
        folder.createDirectory();
        nolvplatform::setApplicationDataDirectoryOverride (folder);
    }
    ~ScratchDataFolder()
    {
        // The earlier folder is put back before the scratch one is deleted, so the override does
        // not point to a folder that is gone.
        nolvplatform::setApplicationDataDirectoryOverride (previous);
        folder.deleteRecursively();
    }
    juce::File presetFolder() const { return folder.getChildFile ("Tolm/Nolv Bass/Presets"); }
    const juce::File& root() const { return folder; }

private:
    // The order matters: members are initialised as declared, and folder is built from previous.
    juce::File previous, folder;
};
} // namespace statetest
