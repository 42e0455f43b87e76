// Fuzz entry points: outside bytes into each reader, then the checks that must hold afterwards.
#include "tests/fuzz/FuzzTargets.h"
#include "tests/ProcessorProbe.h"
#include "tests/ClipDocumentProbe.h"

#include "platform/PlatformPaths.h"
#include "platform/Utf8.h"
#include "presets/FactoryPresets.h"
#include "presets/UserPresets.h"
#include "processor/PluginProcessor.h"
#include "processor/clip/Clip.h"
#include "tools/MidiFileReader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace
{
void printAndAbort (const char* what)
{
    std::fprintf (stderr, "fuzz check failed: %s\n", what);
    std::fflush (stderr);
    std::abort();
}

nolvfuzz::FailureHandler failureHandler = printAndAbort;

void fail (const juce::String& what)
{
    failureHandler (what.toRawUTF8());
}

// The message is built only when the check fails: the checks run thousands of times a second.
#define FUZZ_CHECK(condition, message) \
    do { if (! (condition)) fail (juce::String() + message); } while (false)

// Text as a host, a file or the clipboard would hand it over: UTF-8 when the bytes are valid
// UTF-8, else one character per byte, so that every input reaches the reader as some text.
juce::String textFromBytes (const uint8_t* data, size_t size)
{
    const int n = (int) std::min (size, (size_t) 1 << 20);
    const auto* chars = reinterpret_cast<const char*> (data);
    if (n == 0)
        return {};
    // JUCE's own check passes overlong forms that its String then mishandles.
    if (nolvplatform::isStrictUtf8 (chars, (size_t) n))
        return juce::String::fromUTF8 (chars, n);

    juce::String s;
    s.preallocateBytes ((size_t) n * 2);
    for (int i = 0; i < n; ++i)
        if (data[i] != 0)
            s += (juce::juce_wchar) data[i];
    return s;
}

// One processor for the whole run: constructing one per input would cost more than the reading.
// State inputs start from the fresh instance's state, so that an input's outcome never
// depends on the inputs before it (a refused blob would otherwise be checked against the last one
// taken); the text readers' checks do not depend on it and skip the reload.
nolvprocessor::NolvBassSynthAudioProcessor& processor (bool freshState = true)
{
    struct Shared
    {
        nolvprocessor::NolvBassSynthAudioProcessor proc;
        juce::MemoryBlock freshState;
    };
    // Never deleted: it outlives the JUCE runtime of the test program.
    static auto* shared = []
    {
        auto* s = new Shared();
        s->proc.prepareToPlay (48000.0, 256);
        s->proc.getStateInformation (s->freshState);
        return s;
    }();
    if (freshState)
        shared->proc.setStateInformation (shared->freshState.getData(), (int) shared->freshState.getSize());
    return shared->proc;
}

//==============================================================================
// A clip in its stored form (see nolvclip::normalise).
void checkStoredClip (const nolvclip::Clip& c, const char* where)
{
    const juce::String w (where);
    FUZZ_CHECK (c.bars == 1 || c.bars == 2 || c.bars == 4, w + ": clip bars not 1, 2 or 4");
    FUZZ_CHECK (c.count >= 0 && c.count <= nolvclip::kMaxNotes, w + ": clip note count out of range");
    if (c.count < 0 || c.count > nolvclip::kMaxNotes)
        return;

    const int end = c.bars * nolvclip::kTicksPerBar;
    for (int i = 0; i < c.count; ++i)
    {
        const auto& n = c.notes[(size_t) i];
        FUZZ_CHECK (n.start >= 0 && n.start < end, w + ": clip note starts outside the clip");
        FUZZ_CHECK (n.length >= 1 && n.start + n.length <= end, w + ": clip note length out of range");
        FUZZ_CHECK (n.pitch <= 127, w + ": clip note pitch above 127");
        FUZZ_CHECK (n.velocity >= 1 && n.velocity <= 100, w + ": clip note velocity outside 1..100");
        if (i > 0)
            FUZZ_CHECK (c.notes[(size_t) i - 1].start + c.notes[(size_t) i - 1].length <= n.start,
                   w + ": clip notes unsorted or overlapping");
    }

    for (int t = 0; t < nolvclip::kMaxTicks; ++t)
    {
        const int idx = c.startIndex[(size_t) t];
        const bool valid = idx >= 0 && idx < c.count && c.notes[(size_t) idx].start == t;
        FUZZ_CHECK (idx == -1 || valid, w + ": clip tick table points at the wrong note");
    }
    for (int i = 0; i < c.count; ++i)
        FUZZ_CHECK (c.startIndex[(size_t) c.notes[(size_t) i].start] == i, w + ": clip tick table misses a note");
}

void checkMidiLearnTable (nolvprocessor::NolvBassSynthAudioProcessor& p, const char* where)
{
    const juce::String w (where);
    for (int cc = 0; cc < 128; ++cc)
    {
        const int index = p.midiLearn().boundTo (cc);
        FUZZ_CHECK (index == -1 || (index >= 0 && index < p.midiLearn().numLearnable()),
               w + ": controller " + juce::String (cc) + " bound to a parameter that does not exist");
        if (nolvprocessor::MidiLearn::isRefusedController (cc))
            FUZZ_CHECK (index == -1, w + ": fixed controller " + juce::String (cc) + " was bound");
    }
}

// What must hold after any state blob or preset file was offered, taken or not.
void checkProcessorSane (nolvprocessor::NolvBassSynthAudioProcessor& p, const char* where)
{
    const juce::String w (where);
    for (auto* param : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
        if (ranged == nullptr)
            continue;
        const float v = ranged->getValue();
        FUZZ_CHECK (std::isfinite (v) && v >= 0.0f && v <= 1.0f, w + ": " + ranged->paramID + " normalised value " + juce::String (v));

        if (auto* raw = p.apvts().getRawParameterValue (ranged->paramID))
        {
            const auto& range = ranged->getNormalisableRange();
            const float x = raw->load();
            FUZZ_CHECK (std::isfinite (x) && x >= range.start && x <= range.end,
                   w + ": " + ranged->paramID + " plain value " + juce::String (x));
        }
    }

    const float trim = p.shared().presetTrim.load();
    FUZZ_CHECK (std::isfinite (trim) && trim >= 0.0f && trim <= 8.0f, w + ": preset trim " + juce::String (trim));
    FUZZ_CHECK (std::isfinite (p.uiSettings().scale) && p.uiSettings().scale >= 0.25f && p.uiSettings().scale <= 5.0f, w + ": UI scale " + juce::String (p.uiSettings().scale));
    FUZZ_CHECK (p.uiSettings().tab >= 0 && p.uiSettings().tab <= 3, w + ": UI tab " + juce::String (p.uiSettings().tab));
    FUZZ_CHECK (ClipDocumentProbe::patternIndex (p.clipDocument()) >= 0 && ClipDocumentProbe::patternIndex (p.clipDocument()) < nolvclip::kNumClipPatterns, w + ": bassline index out of range");
    // The editor's grids: 0 eighths, 1 sixteenths, 2 thirty-seconds, 3 quarters. (A clip text
    // implies only 0 .. 2; a stored "clipSnap" may also choose quarters.)
    FUZZ_CHECK (p.clipDocument().snap() >= 0 && p.clipDocument().snap() <= 3, w + ": clip grid out of range");
    FUZZ_CHECK (p.shared().clipTrigger.load() == 0 || p.shared().clipTrigger.load() == 1, w + ": clip trigger not 0 or 1");
    FUZZ_CHECK (p.shared().clipNoteSync.load() == 0 || p.shared().clipNoteSync.load() == 1, w + ": clip note sync not 0 or 1");
    FUZZ_CHECK (ProcessorProbe::currentPreset (p).index() >= -1 && ProcessorProbe::currentPreset (p).index() < (int) ProcessorProbe::presets (p).size(), w + ": current preset out of range");
    checkStoredClip (ClipDocumentProbe::clip (p.clipDocument()), where);
    checkMidiLearnTable (p, where);
}

// A short note through the loaded sound: every sample finite and within the soft clipper's reach.
void checkRender (nolvprocessor::NolvBassSynthAudioProcessor& p, const char* where)
{
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 110), 0);
    midi.addEvent (juce::MidiMessage::noteOff (1, 40), 200);
    buffer.clear();
    p.processBlock (buffer, midi);

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const float* x = buffer.getReadPointer (ch);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            if (! std::isfinite (x[i]) || std::abs (x[i]) > 1.0f)
            {
                FUZZ_CHECK (false, juce::String (where) + ": rendered sample " + juce::String (x[i]));
                return;
            }
        }
    }
}

// Everything a state carries that the plug-in acts on, one "key=value" line each (the preset
// selection aside: see checkStateRoundTrip).
juce::StringArray stateSnapshot (nolvprocessor::NolvBassSynthAudioProcessor& p)
{
    juce::StringArray lines;
    for (auto* param : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
            lines.add (ranged->paramID + "=" + juce::String (ranged->getValue(), 9));
    lines.add ("presetTrim=" + juce::String (p.shared().presetTrim.load(), 9));
    lines.add ("uiScale=" + juce::String (p.uiSettings().scale, 9) + (p.uiSettings().scaleChosen ? " chosen" : ""));
    lines.add ("uiTab=" + juce::String (p.uiSettings().tab));
    lines.add ("clip=" + nolvclip::encode (ClipDocumentProbe::clip (p.clipDocument()), ClipDocumentProbe::patternIndex (p.clipDocument())));
    lines.add ("clipView=" + juce::String (p.clipDocument().snap()) + " " + juce::String ((int) p.clipDocument().triplet())
               + " " + juce::String (p.clipDocument().scaleRoot()) + " " + juce::String (p.clipDocument().scaleType()));
    lines.add ("clipTrigger=" + juce::String (p.shared().clipTrigger.load()) + " " + juce::String (p.shared().clipNoteSync.load()));
    lines.add ("midiLearn=" + p.midiLearn().serialiseMidiLearn());
    return lines;
}

// Saving what was loaded and loading that back changes nothing the plug-in acts on, and from
// then on save and restore give the same bytes. Not compared: the first saved blob's bytes (a
// restored value outside a parameter's range is written back as it was read, while the
// parameter holds the clamped value), and the preset selection after a restore whose selected
// user file is missing (the saved state keeps only its name, which may match a factory preset).
void checkStateRoundTrip (nolvprocessor::NolvBassSynthAudioProcessor& p, const char* where)
{
    const auto loaded = stateSnapshot (p);
    juce::MemoryBlock first, second, third;
    p.getStateInformation (first);
    FUZZ_CHECK (first.getSize() > 8, juce::String (where) + ": no state written");
    p.setStateInformation (first.getData(), (int) first.getSize());
    const auto reloaded = stateSnapshot (p);
    for (int i = 0; i < juce::jmax (loaded.size(), reloaded.size()); ++i)
        FUZZ_CHECK (loaded[i] == reloaded[i],
                    juce::String (where) + ": save and restore changed " + loaded[i] + " to " + reloaded[i]);

    p.getStateInformation (second);
    p.setStateInformation (second.getData(), (int) second.getSize());
    p.getStateInformation (third);
    FUZZ_CHECK (second == third, juce::String (where) + ": a second save, restore, save changed the blob");
}

template <typename Fn>
int guarded (const char* where, Fn&& fn)
{
    try
    {
        fn();
    }
    catch (const std::exception& e)
    {
        FUZZ_CHECK (false, juce::String (where) + ": exception " + e.what());
    }
    catch (...)
    {
        FUZZ_CHECK (false, juce::String (where) + ": exception");
    }
    return 0;
}
} // namespace

//==============================================================================
namespace nolvfuzz
{
void setFailureHandler (FailureHandler handler)
{
    failureHandler = handler != nullptr ? handler : printAndAbort;
}

void initialiseFuzzProcess()
{
    static juce::ScopedJuceInitialiser_GUI* gui = nullptr;
    if (gui != nullptr)
        return;

    // User presets are written and listed here, never in the real home folder.
    const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getNonexistentChildFile ("nolv-fuzz", {}, false);
    scratch.createDirectory();
    nolvplatform::setApplicationDataDirectoryOverride (scratch);
    static const juce::File scratchToDelete = scratch;
    std::atexit ([] { scratchToDelete.deleteRecursively(); });

    gui = new juce::ScopedJuceInitialiser_GUI();
}
} // namespace nolvfuzz

//==============================================================================
int fuzzStateBlob (const uint8_t* data, size_t size)
{
    return guarded ("state blob", [&]
    {
        auto& p = processor();
        p.setStateInformation (data, (int) std::min (size, (size_t) std::numeric_limits<int>::max()));
        checkProcessorSane (p, "state blob");
        checkRender (p, "state blob");
        checkStateRoundTrip (p, "state blob");
    });
}

int fuzzUserPreset (const uint8_t* data, size_t size)
{
    return guarded ("user preset", [&]
    {
        const auto dir = nolvpresets::userFolder();
        FUZZ_CHECK (dir.createDirectory().wasOk(), "user preset: cannot create the preset folder");
        const auto file = dir.getChildFile ("Fuzz Input.nolvpreset");
        // (replaceWithData deletes the file for an empty input; an empty file is a case too.)
        const bool written = size > 0 ? file.replaceWithData (data, size)
                                      : (file.deleteFile() && file.create().wasOk());
        FUZZ_CHECK (written, "user preset: cannot write the input file");

        // An instance made now lists the folder, then the entry is selected as the preset menu
        // does. Its factory bank is INIT alone: building the whole bank would cost more than the
        // reading.
        static const std::vector<nolvpresets::Preset> initOnly { nolvpresets::makeFactoryPresets().front() };
        nolvprocessor::NolvBassSynthAudioProcessor p (initOnly);
        p.prepareToPlay (48000.0, 256);
        int index = -1;
        for (size_t i = 0; i < ProcessorProbe::presets (p).size(); ++i)
            if (ProcessorProbe::presets (p)[i].isUser && ProcessorProbe::presets (p)[i].file == file)
                index = (int) i;
        FUZZ_CHECK (index >= 0, "user preset: the input file is not listed");

        p.selectPreset (index);
        checkProcessorSane (p, "user preset");
        checkRender (p, "user preset");

        // Whatever was loaded can be saved as a preset, and that file reads back.
        FUZZ_CHECK (p.saveUserPreset ("Fuzz Saved"), "user preset: saving the loaded sound failed");
        const auto saved = p.userPresetFileFor ("Fuzz Saved");
        FUZZ_CHECK (nolvpresets::readXmlFile (saved) != nullptr, "user preset: a saved preset does not read back");
    });
}

int fuzzClipText (const uint8_t* data, size_t size)
{
    return guarded ("clip text", [&]
    {
        const auto text = textFromBytes (data, size);
        nolvclip::Clip c;
        int index = -7, grid = -7;
        if (! nolvclip::decode (text, c, index, grid))
        {
            FUZZ_CHECK (index == -7 && grid == -7, "clip text: a refused text wrote its outputs");
            return;
        }
        checkStoredClip (c, "clip text decode");
        FUZZ_CHECK (grid >= 0 && grid <= 2, "clip text: grid outside 0..2");

        // The text written for the decoded clip reads back as the same clip, index and implied
        // grid, and writing that again gives the same text.
        const auto encoded = nolvclip::encode (c, index);
        nolvclip::Clip c2;
        int index2 = 0, grid2 = 0;
        FUZZ_CHECK (nolvclip::decode (encoded, c2, index2, grid2), "clip text: encoded text is refused");
        FUZZ_CHECK (c2 == c, "clip text: decode of encode changed the clip");
        FUZZ_CHECK (index2 == index, "clip text: decode of encode changed the bassline index");
        FUZZ_CHECK (grid2 == nolvclip::impliedGrid (c), "clip text: decode of encode gives another grid than impliedGrid");
        FUZZ_CHECK (nolvclip::encode (c2, index2) == encoded, "clip text: encode is not stable");
    });
}

int fuzzMidiLearnText (const uint8_t* data, size_t size)
{
    return guarded ("MIDI learn", [&]
    {
        auto& p = processor (false);
        p.midiLearn().deserialiseMidiLearn (textFromBytes (data, size));
        checkMidiLearnTable (p, "MIDI learn");

        // The table written back reads as the same table.
        const auto written = p.midiLearn().serialiseMidiLearn();
        std::array<int, 128> before {};
        for (int cc = 0; cc < 128; ++cc)
            before[(size_t) cc] = p.midiLearn().boundTo (cc);
        p.midiLearn().deserialiseMidiLearn (written);
        for (int cc = 0; cc < 128; ++cc)
            FUZZ_CHECK (p.midiLearn().boundTo (cc) == before[(size_t) cc], "MIDI learn: text round trip changed the table");
        FUZZ_CHECK (p.midiLearn().serialiseMidiLearn() == written, "MIDI learn: serialise is not stable");

        // Moving every bound controller to its top keeps every parameter in range.
        for (int cc = 0; cc < 128; ++cc)
            if (before[(size_t) cc] >= 0)
                p.midiLearn().learnOrApplyController (cc, 127);
        checkProcessorSane (p, "MIDI learn");
    });
}

int fuzzParamText (const uint8_t* data, size_t size)
{
    return guarded ("parameter text", [&]
    {
        auto& p = processor (false);
        const auto text = textFromBytes (data, size);
        for (auto* param : p.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
            if (ranged == nullptr)
                continue;
            const float v = ranged->getValueForText (text);
            FUZZ_CHECK (std::isfinite (v) && v >= 0.0f && v <= 1.0f,
                   "parameter text: " + ranged->paramID + " reads it as " + juce::String (v));
            if (! std::isfinite (v))
                continue;
            const float plain = ranged->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, v));
            FUZZ_CHECK (std::isfinite (plain), "parameter text: " + ranged->paramID + " plain value not finite");
            (void) ranged->getText (juce::jlimit (0.0f, 1.0f, v), 64);
        }
    });
}

int fuzzMidiFile (const uint8_t* data, size_t size)
{
    return guarded ("MIDI file", [&]
    {
        nolvrender::MidiFileContents contents;
        juce::String error;
        if (! nolvrender::readStandardMidiFile (data, size, contents, error))
        {
            FUZZ_CHECK (error.isNotEmpty(), "MIDI file: refused without a reason");
            return;
        }
        // Every event a channel message with its data bytes, in time order, within the file's end.
        double previous = 0.0;
        for (const auto& e : contents.events)
        {
            FUZZ_CHECK (std::isfinite (e.seconds) && e.seconds >= previous && e.seconds <= contents.endSeconds,
                        "MIDI file: event time " + juce::String (e.seconds) + " out of order or past the end");
            previous = e.seconds;
            FUZZ_CHECK (e.bytes[0] >= 0x80 && e.bytes[0] < 0xf0, "MIDI file: an event that is not a channel message");
            const int expected = (e.bytes[0] & 0xe0) == 0xc0 ? 2 : 3;
            FUZZ_CHECK (e.size == expected, "MIDI file: a message of the wrong size");
            FUZZ_CHECK (e.bytes[1] < 0x80 && (e.size < 3 || e.bytes[2] < 0x80), "MIDI file: a data byte with its top bit set");
        }
        FUZZ_CHECK (std::isfinite (contents.endSeconds) && contents.endSeconds >= 0.0, "MIDI file: end time not a number of seconds");
        FUZZ_CHECK (contents.warnings.size() <= 21, "MIDI file: warnings not bounded");
    });
}
