// The 33 ms poll: held MIDI keys on the on-screen keyboard (and no stuck note when the user holds
// the same key on screen), the keys, lamps and meter following the processor, the clip page's
// transport key and bassline name, the preset read-out, the update badge from the first showing
// tick, and an idle poll that repaints nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/StateTestSupport.h"
#include "tests/TestSupport.h"
#include "tests/update/UpdateTestSupport.h"
#include "tests/editor/EditorProbe.h"
#include "tests/editor/FxPageProbes.h"
#include "tests/ProcessorProbe.h"
#include "tests/ClipDocumentProbe.h"
#include "ui/panels/OpenInBrowser.h"

using editortest::OpenEditor;

namespace
{
// Counts every repaint that reaches the editor from itself or any visible child: the editor's
// cached-image hook sees each invalidated area on its way to the window.
struct RepaintCounter
{
    struct Hook final : juce::CachedComponentImage
    {
        explicit Hook (int& n) : count (n) {}
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { return ++count > 0; }
        bool invalidate (const juce::Rectangle<int>&) override { return ++count > 0; }
        void releaseResources() override {}
        int& count;
    };

    explicit RepaintCounter (juce::Component& c) : component (c)
    {
        component.setCachedComponentImage (new Hook (count));   // the component owns it
        count = 0;   // installing the hook repaints once
    }
    ~RepaintCounter() { component.setCachedComponentImage (nullptr); }

    juce::Component& component;
    int count = 0;
};

// The notes the keyboard state reports, in order, as "+n" and "-n".
struct KeyLog final : juce::MidiKeyboardState::Listener
{
    explicit KeyLog (juce::MidiKeyboardState& s) : state (s) { state.addListener (this); }
    ~KeyLog() override { state.removeListener (this); }
    void handleNoteOn (juce::MidiKeyboardState*, int, int note, float) override { events.add ("+" + juce::String (note)); }
    void handleNoteOff (juce::MidiKeyboardState*, int, int note, float) override { events.add ("-" + juce::String (note)); }

    juce::MidiKeyboardState& state;
    juce::StringArray events;
};

// The on-screen notes queued for the render thread, as "+n" and "-n" (consumed).
juce::StringArray takeQueuedNotes (nolvprocessor::NolvBassSynthAudioProcessor& p)
{
    juce::StringArray notes;
    auto& fifo = p.shared().uiNoteFifo;
    const auto n = fifo.numReady();
    for (int k = 0; k < n; ++k)
        notes.add ((fifo.peek (k).isOn ? "+" : "-") + juce::String (fifo.peek (k).note));
    fifo.pop (n);
    return notes;
}

void setBit (nolvprocessor::NolvBassSynthAudioProcessor& p, int note, bool held)
{
    auto& word = p.shared().midiKeyBits[(size_t) (note / 64)];
    const auto bit = uint64_t { 1 } << (note % 64);
    word = held ? (word.load() | bit) : (word.load() & ~bit);
}

void setParam (nolvprocessor::NolvBassSynthAudioProcessor& p, const char* id, float plain)
{
    auto* param = p.apvts().getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (plain));
}

// The plug-in as it starts with user presets of these names in the (scratch) user preset folder,
// listed after the factory bank in the order given: each file is saved as the user saves one and
// then named by its position (the list shows the name a file carries, in file name order).
std::unique_ptr<nolvprocessor::NolvBassSynthAudioProcessor> pluginWithUserPresets (std::initializer_list<const char*> names)
{
    {
        nolvprocessor::NolvBassSynthAudioProcessor saver;
        int position = 0;
        for (const auto* name : names)
        {
            EXPECT_TRUE (saver.saveUserPreset (name)) << name;
            const auto file = saver.userPresetFileFor (name);
            EXPECT_TRUE (file.moveFileTo (file.getSiblingFile (juce::String (++position) + ".nolvpreset"))) << name;
        }
    }
    return editortest::makePlugin();
}
} // namespace

TEST (EditorPoll, HeldMidiKeysLightTheKeyboardWithoutPlayingTwice)
{
    nolvtest::Host host;
    OpenEditor editor (host.p());
    auto& state = host.p().keyboardState();
    KeyLog log (state);

    juce::MidiBuffer midi;
    nolvtest::noteOn (midi, 0, 36);
    nolvtest::noteOn (midi, 10, 100);
    host.render (host.blockSize, midi);
    editor->timerCallback();
    EXPECT_TRUE (state.isNoteOn (1, 36));
    EXPECT_TRUE (state.isNoteOn (1, 100));
    EXPECT_TRUE (takeQueuedNotes (host.p()).isEmpty()) << "mirrored keys are not played again";

    midi.clear();
    nolvtest::noteOff (midi, 0, 100);
    host.render (host.blockSize, midi);
    editor->timerCallback();
    EXPECT_TRUE (state.isNoteOn (1, 36));
    EXPECT_FALSE (state.isNoteOn (1, 100));

    // All notes off on the MIDI input: every mirrored key goes, lowest first.
    midi.clear();
    nolvtest::noteOn (midi, 0, 40);
    nolvtest::noteOn (midi, 0, 90);
    host.render (host.blockSize, midi);
    editor->timerCallback();
    log.events.clear();
    midi.clear();
    nolvtest::controller (midi, 0, 123, 0);
    host.render (host.blockSize, midi);
    editor->timerCallback();
    EXPECT_EQ (log.events.joinIntoString (" "), "-36 -40 -90");
    EXPECT_TRUE (takeQueuedNotes (host.p()).isEmpty());

    // The mirror outlives the editor: a new one mirrors only what changed since.
    editor.close();
    OpenEditor again (host.p());
    log.events.clear();
    again->timerCallback();
    EXPECT_TRUE (log.events.isEmpty());
}

TEST (EditorPoll, AKeyHeldOnScreenWhileItsMidiNoteComesAndGoesStillEndsItsNote)
{
    // Each row: the order of events; the on-screen key's note-off must always reach the synth.
    struct Row
    {
        const char* name;
        std::vector<const char*> steps;   // "press", "release" (on screen); "midi+", "midi-" (then a poll)
    };
    const Row rows[] = {
        { "MIDI inside the on-screen hold", { "press", "midi+", "midi-", "release" } },
        { "the hold inside the MIDI note", { "midi+", "press", "midi-", "release" } },
        { "the hold ends first", { "press", "midi+", "release", "midi-" } },
        { "MIDI first, hold ends first", { "midi+", "press", "release", "midi-" } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto plugin = editortest::makePlugin();
        OpenEditor editor (*plugin);
        auto& state = plugin->keyboardState();
        for (const auto* step : row.steps)
        {
            const juce::String s (step);
            if (s == "press")
                state.noteOn (1, 48, 0.8f);   // as the keyboard component does on a click
            else if (s == "release")
                state.noteOff (1, 48, 0.0f);
            else
            {
                setBit (*plugin, 48, s == "midi+");
                editor->timerCallback();
            }
        }
        EXPECT_EQ (takeQueuedNotes (*plugin).joinIntoString (" "), "+48 -48");
        EXPECT_FALSE (state.isNoteOn (1, 48));
        EXPECT_FALSE (EditorProbe::keyMirror (*editor).heldOnScreen (48));
    }
}

TEST (EditorPoll, KeysLampsAndTheWheelFollowTheProcessor)
{
    auto plugin = editortest::makePlugin();
    OpenEditor editor (*plugin);
    auto& e = *editor;

    setParam (*plugin, "filterLP", 0.0f);
    setParam (*plugin, "filterSlope", 1.0f);
    setParam (*plugin, "lfoSync", 1.0f);
    setParam (*plugin, "eqOn3", 0.0f);
    setParam (*plugin, "eqOn7", 1.0f);
    setParam (*plugin, "distOn", 0.0f);
    plugin->shared().modWheelShown = 1.5f;
    e.timerCallback();

    EXPECT_TRUE (dynamic_cast<juce::Button*> (EditorProbe::member (e, "filterHpButton"))->getToggleState());
    EXPECT_FALSE (dynamic_cast<juce::Button*> (EditorProbe::member (e, "filterLpButton"))->getToggleState());
    EXPECT_TRUE (dynamic_cast<juce::Button*> (EditorProbe::member (e, "slope24Button"))->getToggleState());
    EXPECT_FALSE (dynamic_cast<juce::Button*> (EditorProbe::member (e, "slope12Button"))->getToggleState());
    EXPECT_TRUE (dynamic_cast<juce::Button*> (EditorProbe::member (e, "lfoBeatButton"))->getToggleState());
    EXPECT_TRUE (editortest::sliderFor (e, "lfoDiv")->isVisible());
    EXPECT_FALSE (EditorProbe::eqBandLamps (e).isBandOn (3));
    EXPECT_TRUE (EditorProbe::eqBandLamps (e).isBandOn (7));
    EXPECT_FALSE (FxSlotProbe::unitOn (EditorProbe::fxSlot (e, 2)));
    EXPECT_FLOAT_EQ (EditorProbe::modWheelMeter (e).position(), 1.0f);
    plugin->shared().modWheelShown = -0.2f;
    e.timerCallback();
    EXPECT_FLOAT_EQ (EditorProbe::modWheelMeter (e).position(), 0.0f);
}

TEST (EditorPoll, TheClipTransportKeySaysWhatItWouldDo)
{
    struct Row
    {
        bool on;
        int state, transpose, trigger;
        bool host;
        const char* text;
        const char* tip;
        bool enabled, lit;
    };
    const Row rows[] = {
        { false, 0, 0, 0, false, "PLAY", "Switch the clip ON first", false, false },
        { false, 2, 0, 0, true, "SYNC", "Following your host's transport", false, true },
        { true, 0, 0, 0, false, "PLAY", "Preview the clip with the host stopped", true, false },
        { true, 1, 0, 0, false, "STOP", "Stop the preview", true, true },
        { true, 2, 0, 0, true, "SYNC", "Following your host's transport", true, true },
        { true, 0, 0, 1, true, "PLAY", "Play a note to start the clip", false, false },
        { true, 3, -5, 1, true, "NOTE -5", "A held note is playing the clip", true, true },
        { true, 3, 0, 1, true, "NOTE +0", "A held note is playing the clip", true, true },
        { true, 3, 7, 1, false, "NOTE +7", "A held note is playing the clip", true, true },
        { true, 0, 0, 1, false, "PLAY", "Preview the clip with the host stopped", true, false },
    };
    auto plugin = editortest::makePlugin();
    OpenEditor editor (*plugin);
    editor->selectTab (2);
    auto* play = dynamic_cast<juce::Button*> (EditorProbe::member (*editor, "clipPlayButton"));
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.text);
        setParam (*plugin, "clipOn", r.on ? 1.0f : 0.0f);
        plugin->shared().clipPlayState = r.state;
        plugin->shared().clipTranspose = r.transpose;
        plugin->shared().clipTrigger = r.trigger;
        plugin->shared().hostPlaying = r.host;
        editor->timerCallback();
        EXPECT_EQ (play->getButtonText(), r.text);
        EXPECT_EQ (play->getTooltip(), r.tip);
        EXPECT_EQ (play->isEnabled(), r.enabled);
        EXPECT_NEAR (play->getAlpha(), r.enabled ? 1.0f : 0.62f, 0.005f);   // alpha is kept in 8 bits
        EXPECT_EQ (play->getToggleState(), r.lit);
    }
}

TEST (EditorPoll, TheBasslineNameIsMarkedOnceTheClipIsEdited)
{
    auto plugin = editortest::makePlugin();
    OpenEditor editor (*plugin);
    auto& e = *editor;
    auto& doc = plugin->clipDocument();
    auto& name = EditorProbe::clipName (e);
    auto* undo = EditorProbe::member (e, "clipUndoButton");
    e.selectTab (2);

    doc.applyClipPattern (12);
    e.timerCallback();
    const juce::String bassline (nolvclip::kClipPatterns[12].name);
    EXPECT_EQ (name.getText(), bassline);
    EXPECT_FALSE (undo->isEnabled());

    // One note moved up a tone, as one edit.
    nolvclip::ClipDocument::EditSession gesture (doc);
    auto moved = gesture.clipAtStart();
    moved.notes[0].pitch = (uint8_t) (moved.notes[0].pitch + 2);
    ASSERT_TRUE (gesture.set (moved));
    gesture.end();
    e.timerCallback();
    EXPECT_EQ (name.getText(), bassline + " *");
    EXPECT_TRUE (undo->isEnabled());
    EXPECT_NEAR (undo->getAlpha(), 1.0f, 0.005f);

    ASSERT_TRUE (doc.undoClip());
    e.timerCallback();
    EXPECT_EQ (name.getText(), bassline);
    EXPECT_TRUE (EditorProbe::member (e, "clipRedoButton")->isEnabled());

    // A two-bar clip is never a factory bassline; the clip editor then shows it whole.
    ASSERT_TRUE (doc.editClip ([] (nolvclip::Clip& c) { c.bars = 2; return true; }));
    e.timerCallback();
    EXPECT_EQ (name.getText(), bassline + " *");
    EXPECT_EQ (ClipPanelProbe::view (EditorProbe::clipPanel (e)).shownBars, 2);
    EXPECT_EQ (ClipPanelProbe::view (EditorProbe::clipPanel (e)).viewTicks, 768);
    EXPECT_EQ (ClipPanelProbe::view (EditorProbe::clipPanel (e)).viewStart, 0.0);

    // Off the CLIP page the poll leaves the clip controls alone.
    e.selectTab (0);
    doc.applyClipPattern (3);
    e.timerCallback();
    EXPECT_EQ (name.getText(), bassline + " *");
}

TEST (EditorPoll, ThePresetReadOutCountsFactoryAndUserPresets)
{
    statetest::ScratchDataFolder data;
    auto plugin = pluginWithUserPresets ({ "Mine", "Deep One", "Last" });
    ASSERT_EQ (ProcessorProbe::factoryCount (*plugin), 106);
    ASSERT_EQ (statetest::presetIndexOf (*plugin, "Deep One"), 107);
    OpenEditor editor (*plugin);
    auto& shown = EditorProbe::presetName (*editor);
    const auto dash = juce::String::fromUTF8 ("\xe2\x80\x94");

    struct Row
    {
        int current;
        const char* missing;
        juce::String text;
    };
    const Row rows[] = {
        { 0, "", "INIT" },
        { 5, "", "5 / 105   " + ProcessorProbe::presets (*plugin)[5].name.toUpperCase() },
        { 105, "", "105 / 105   " + ProcessorProbe::presets (*plugin)[105].name.toUpperCase() },
        { 107, "", "USER 2 / 3   DEEP ONE" },
        { -1, "Gone Bass", dash + "   GONE BASS" },
    };
    for (const auto& r : rows)
    {
        if (r.current < 0)
            statetest::restoreWithGonePreset (*plugin, r.missing);
        else
            ASSERT_TRUE (plugin->selectPreset (r.current));
        editor->timerCallback();
        EXPECT_EQ (shown.getText(), r.text);
    }
}

TEST (EditorPoll, ALongPresetNameStaysOnOneLineWithTheFullNameInItsTooltip)
{
    statetest::ScratchDataFolder data;
    auto plugin = pluginWithUserPresets ({ "Mine", "Rolling Sub For The Old Warehouse District",
                                           "An Extremely Long Preset Name That Could Never Fit This Screen" });
    OpenEditor editor (*plugin);
    auto& shown = EditorProbe::presetName (*editor);
    const auto f = ProcessorProbe::factoryCount (*plugin);
    ASSERT_EQ (statetest::presetIndexOf (*plugin, "An Extremely Long Preset Name That Could Never Fit This Screen"), f + 2);

    // The rows of the screen that carry ink (the red text on the dark glass), inside its rim.
    struct Ink { int top = -1, bottom = -1, left = -1, right = -1; };
    const auto inkOf = [] (const juce::Image& img, float scale)
    {
        Ink ink;
        const int rim = juce::roundToInt (2.0f * scale);
        for (int y = rim; y < img.getHeight() - rim; ++y)
            for (int x = rim; x < img.getWidth() - rim; ++x)
                if (img.getPixelAt (x, y).getRed() > 0x38)
                {
                    ink.top = ink.top < 0 ? y : ink.top;
                    ink.bottom = y;
                    ink.left = ink.left < 0 ? x : juce::jmin (ink.left, x);
                    ink.right = juce::jmax (ink.right, x);
                }
        return ink;
    };

    struct Row
    {
        int current;
        bool fitsAsIs;   // drawn at full width: no tooltip of its own
    };
    for (const auto r : { Row { 0, true }, Row { f, true }, Row { f + 1, false }, Row { f + 2, false } })
    {
        ASSERT_TRUE (plugin->selectPreset (r.current));
        editor->timerCallback();
        SCOPED_TRACE (shown.getText());
        EXPECT_EQ (shown.getTooltip(), r.fitsAsIs ? juce::String() : shown.getText());
        for (const float scale : { 1.0f, 2.0f })
        {
            const auto img = shown.createComponentSnapshot (shown.getLocalBounds(), true, scale);
            const auto ink = inkOf (img, scale);
            ASSERT_GE (ink.top, 0) << scale;
            // One line of 12 px capitals, about 8.5 px tall, centred on the 26 px screen: never
            // two lines, never a smaller font.
            EXPECT_GE (ink.bottom - ink.top + 1, juce::roundToInt (6.0f * scale)) << scale;
            EXPECT_LE (ink.bottom - ink.top + 1, juce::roundToInt (11.0f * scale)) << scale;
            EXPECT_NEAR ((ink.top + ink.bottom) / 2.0, 13.0 * scale, 2.0 * scale) << scale;
            // Inside the label's border of 5 px either side.
            EXPECT_GE (ink.left, juce::roundToInt (5.0f * scale) - 1) << scale;
            EXPECT_LE (ink.right, img.getWidth() - juce::roundToInt (5.0f * scale)) << scale;
            // The header as it shows a squeezed and a cut name, for looking at.
            if (! r.fitsAsIs)
                editortest::writeSnapshot (editor->createComponentSnapshot ({ 640, 20, 420, 60 }, true, scale),
                                           "header-long-preset-name-" + juce::String (r.current - f) + "-x"
                                               + juce::String ((int) scale));
        }
    }
}

// A host thread restores states (whose preset is gone) and changes programs while the poll runs:
// the read-out always shows one whole selection, a listed preset or the gone one's name. Under
// ThreadSanitizer this is also the check that the poll reads nothing the host thread writes.
TEST (EditorPoll, ThePresetReadOutFollowsAHostThreadChangingTheSelection)
{
    auto plugin = editortest::makePlugin();
    auto& p = *plugin;
    auto gone = statetest::treeOf (statetest::save (p));
    gone.setProperty ("selPresetIndex", -1, nullptr);
    gone.setProperty ("selPresetName", "Gone Bass", nullptr);
    const auto goneBlob = statetest::blobOf (gone);

    OpenEditor editor (p);
    auto& shown = EditorProbe::presetName (*editor);
    const auto dash = juce::String::fromUTF8 ("\xe2\x80\x94");

    std::atomic<bool> stop { false };
    std::atomic<int> changes { 0 };
    std::thread host ([&]
    {
        for (int i = 0; ! stop.load(); ++i)
        {
            if (i % 2 == 0)
                p.setStateInformation (goneBlob.getData(), (int) goneBlob.getSize());
            else
                p.setCurrentProgram (1 + i % 9);
            ++changes;
        }
    });

    // Polled until both kinds of selection have been shown a number of times while the host
    // changes them: on a loaded machine the host thread may start late, and polls before it acts
    // show INIT only (120 s at most: under ThreadSanitizer on a loaded machine a poll is slow).
    int sawGone = 0, sawListed = 0;
    const auto giveUpAt = juce::Time::getMillisecondCounter() + 120000;
    while ((sawGone < 10 || sawListed < 10 || changes.load() < 20) && juce::Time::getMillisecondCounter() < giveUpAt)
    {
        editor->timerCallback();
        const auto text = shown.getText();
        if (text.startsWith (dash))
        {
            ++sawGone;
            EXPECT_EQ (text, dash + "   GONE BASS");
        }
        else
        {
            EXPECT_TRUE (text == "INIT" || text.contains (" / 105   ")) << text;   // INIT until the host acts
            sawListed += text == "INIT" ? 0 : 1;
        }
        std::this_thread::yield();
    }
    stop = true;
    host.join();
    EXPECT_GT (sawGone + sawListed, 0);
    EXPECT_TRUE (sawGone >= 10 && sawListed >= 10)
        << "the polls never overlapped the host's changes: " << sawGone << " gone, " << sawListed << " listed, "
        << changes.load() << " changes";
}

TEST (EditorPoll, TheFirstShowingTickRestoresTheUpdateResultIntoTheBadge)
{
    updatetest::ScratchSettings settings;
    const juce::String site = nolvupdate::UpdateChecker::kSiteUrlPrefix;
    settings.write ({ { nolvupdate::UpdateChecker::kKeyLastCheck, juce::String (juce::Time::currentTimeMillis() - 1000) },
                      { nolvupdate::UpdateChecker::kKeyLatest, "1.2.0" },
                      { nolvupdate::UpdateChecker::kKeyUrl, site + "/download" },
                      { nolvupdate::UpdateChecker::kKeyNotes, "Faster filter" } });
    auto plugin = editortest::makePlugin();
    OpenEditor editor (*plugin);
    auto& badge = EditorProbe::updateBadge (*editor);

    editor->timerCallback();   // not showing: nothing yet
    EXPECT_FALSE (badge.isVisible());

    editor->addToDesktop (0);
    editor->setVisible (true);
    editor->timerCallback();
    EXPECT_TRUE (updatetest::pumpUntil ([&] { return badge.isVisible(); }, 5000));
    EXPECT_FALSE (plugin->updateChecker().isFetching());
    EXPECT_EQ (badge.getTooltip(), "Version 1.2.0 available\nFaster filter");

    // A click opens the download page through the process-wide link hook.
    juce::StringArray opened;
    const auto saved = nolvui::panels::openInBrowser;
    nolvui::panels::openInBrowser = [&] (const juce::String& link) { opened.add (link); };
    badge.triggerClick();
    updatetest::pumpUntil ([&] { return ! opened.isEmpty(); }, 2000);
    nolvui::panels::openInBrowser = saved;
    EXPECT_EQ (opened, juce::StringArray (site + "/download"));
    editor->removeFromDesktop();
}

TEST (EditorPoll, AnIdlePollRepaintsNothing)
{
    nolvtest::Host host;
    juce::MidiBuffer midi;
    nolvtest::noteOn (midi, 0, 40);
    host.render (host.samples (0.3), midi);   // a note held, meters and wheel published
    OpenEditor editor (host.p());
    auto& e = *editor;
    e.setVisible (true);

    for (const int page : { 0, 1, 2, 3 })
    {
        SCOPED_TRACE (page);
        e.selectTab (page);
        for (int i = 0; i < 3; ++i)   // whatever changed since the editor opened is shown now
            e.timerCallback();
        RepaintCounter repaints (e);
        for (int i = 0; i < 10; ++i)
            e.timerCallback();
        EXPECT_EQ (repaints.count, 0);

        // The counter does see a change: the wheel moves.
        host.p().shared().modWheelShown = 0.5f + 0.1f * (float) page;
        e.timerCallback();
        EXPECT_GT (repaints.count, 0);
    }
}
