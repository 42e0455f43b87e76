// The CLIP page's keys: their looks, place, visibility and what they show of the clip's state.
#include "ui/clip/ClipKeys.h"

#include "processor/clip/Clip.h"
#include "ui/toolkit/ParamAccess.h"
#include "ui/toolkit/PropertyKeys.h"

namespace
{
// Enabled keys are fully opaque; a key that cannot act now is drawn faded.
void setKeyEnabled (juce::Button& key, bool enabled)
{
    // Repeated refreshes with the same answer leave the key untouched, since each property is
    // compared before it is set.
    if (key.isEnabled() != enabled)
        key.setEnabled (enabled);
    // The component keeps its alpha in 8 bits: compare with a tolerance.
    const auto alpha = enabled ? 1.0f : 0.62f;
    // Alpha 0.62 reads back as roughly 0.6196. The 0.01 margin absorbs that rounding yet still
    // catches the step between 0.62 and 1.
    if (std::abs (key.getAlpha() - alpha) > 0.01f)
        key.setAlpha (alpha);
}
} // namespace

// The three arguments are held by reference and must live longer than the keys. Call setUp before
// the page is used, as the constructor attaches no handlers.
ClipKeys::ClipKeys (juce::AudioProcessorValueTreeState& state, const nolvprocessor::EngineShared& sharedIn, nolvclip::ClipDocument& doc)
    : apvts (state), shared (sharedIn), document (doc)
{
}

void ClipKeys::setUp()
{
    // ON flips on a click because it stands for a parameter, to which linkOnKey ties it. PLAY has
    // no parameter behind it: showState sets its lit state from the engine's play state.
    onKey.setClickingTogglesState (true);
    onKey.setTooltip ("Enable the clip sequencer");
    playKey.setClickingTogglesState (false);
    closeKey.setTooltip ("Back to the main panel");
    prevKey.setTooltip ("Previous clip");
    nextKey.setTooltip ("Next clip");
    undoKey.setTooltip ("Undo the last change to the clip");
    redoKey.setTooltip ("Redo");
    // This marks the keys for the panel look; CLOSE is not among them and keeps its look without
    // the property.
    for (auto* b : { &onKey, &playKey, &prevKey, &nextKey, &undoKey, &redoKey })
        b->getProperties().set (nolvkeys::panelKey, true);

    // The hooks are tested when the click comes, not now, so they can be filled in later and an
    // empty one is ignored.
    closeKey.onClick = [this] { if (onClose) onClose(); };
    playKey.onClick = [this] { if (onPlay) onPlay(); };
    prevKey.onClick = [this] { if (onStepBassline) onStepBassline (-1); };
    nextKey.onClick = [this] { if (onStepBassline) onStepBassline (+1); };
    // UNDO and REDO share one hook; true asks for undo, false for redo.
    undoKey.onClick = [this] { if (onHistory) onHistory (true); };
    redoKey.onClick = [this] { if (onHistory) onHistory (false); };

    name.setJustificationType (juce::Justification::centred);
    name.setColour (juce::Label::backgroundColourId, juce::Colour (0xff080101));
    name.setColour (juce::Label::textColourId, juce::Colour (0xffff2840));
    name.setColour (juce::Label::outlineColourId, juce::Colour (0x66ff2840));
    name.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 10.0f, juce::Font::bold));
    name.setTooltip ("Click to browse basslines");
    name.onClick = [this] { if (onBrowse) onBrowse(); };
}

void ClipKeys::addTo (juce::Component& editor)
{
    // The keys join the editor still hidden, and the editor does not own them: they remain members
    // of this object. List order is stacking order, lowest first.
    for (auto* c : std::initializer_list<juce::Component*> { &onKey, &playKey, &prevKey, &nextKey, &closeKey, &undoKey,
                                                             &redoKey, &name })
        editor.addChildComponent (*c);
}

std::unique_ptr<nolvui::ButtonLink> ClipKeys::linkOnKey()
{
    // The link is returned to the caller, who has to keep it for as long as ON should follow the
    // parameter.
    return nolvui::linkButton (apvts, nolvui::paramText (nolvparams::ParamId::clipOn), onKey);
}

void ClipKeys::setShown (bool shown)
{
    for (auto* c : std::initializer_list<juce::Component*> { &onKey, &playKey, &prevKey, &nextKey, &closeKey, &undoKey,
                                                             &redoKey, &name })
        c->setVisible (shown);
}

void ClipKeys::raise()
{
    // Going through the list in the same order as addTo rebuilds the same stacking above whatever
    // has been raised since. The focus is not moved.
    for (auto* c : std::initializer_list<juce::Component*> { &onKey, &playKey, &prevKey, &nextKey, &closeKey, &undoKey,
                                                             &redoKey, &name })
        c->toFront (false);
}

void ClipKeys::layOut (juce::Rectangle<int> roll, int canvasWidth)
{
    // With the roll at (0, 100), ON lands at (16, 122), PLAY at (80, 122), and the name, as wide
    // as both keys and their gap, at (16, 152). CLOSE depends on the canvas alone: a width of 1000
    // puts it from 904 to 984.
    const int cx = roll.getX(), cy = roll.getY();
    onKey.setBounds (cx + 16, cy + 22, 56, 22);
    playKey.setBounds (cx + 80, cy + 22, 56, 22);
    name.setBounds (cx + 16, cy + 52, 120, 22);
    prevKey.setBounds (cx + 16, cy + 82, 56, 22);
    nextKey.setBounds (cx + 80, cy + 82, 56, 22);
    undoKey.setBounds (cx + 16, cy + 112, 56, 22);
    redoKey.setBounds (cx + 80, cy + 112, 56, 22);
    closeKey.setBounds (canvasWidth - 96, 16, 80, 30);
}

int ClipKeys::showState()
{
    const auto* clipOn = nolvui::rawValueOf (apvts, nolvparams::ParamId::clipOn);
    // A null pointer from rawValueOf reads as off, which also disables PLAY further down.
    const bool on = clipOn != nullptr && clipOn->load() > 0.5f;
    // These are separate atomic loads, not one joint snapshot. A change between two of them can
    // show a mixed state until the next call.
    const int state = shared.clipPlayState.load();
    const int transpose = shared.clipTranspose.load();
    const bool noteTrigger = shared.clipTrigger.load() == 1;
    const bool hostRunning = shared.hostPlaying.load();

    // What PLAY would do now, or why it cannot.
    const juce::String idleTip = ! on ? "Switch the clip ON first"
                                 : noteTrigger && hostRunning ? "Play a note to start the clip"
                                 : state == 1 ? "Stop the preview"
                                              : "Preview the clip with the host stopped";
    // The starting values serve state 0; state 1 changes only the text. In state 3 a transpose of
    // 7 reads "NOTE +7" and one of -12 reads "NOTE -12".
    juce::String text = "PLAY", tip = idleTip;
    if (state == 1)
        text = "STOP";
    else if (state == 2)
        text = "SYNC", tip = "Following your host's transport";
    else if (state == 3)
        text = juce::String ("NOTE ") + (transpose < 0 ? "-" : "+") + juce::String (std::abs (transpose)),
        tip = "A held note is playing the clip";

    if (playKey.getButtonText() != text)
        playKey.setButtonText (text);
    // Any state but 0 lights the key. The change is silent, so showing the state cannot trigger
    // the click handler.
    playKey.setToggleState (state != 0, juce::dontSendNotification);
    if (playKey.getTooltip() != tip)
        playKey.setTooltip (tip);
    // Off while the clip is off, and while a note-started clip waits for a note with the host running.
    setKeyEnabled (playKey, on && (state != 0 || ! hostRunning || ! noteTrigger));

    // The clip document is written by host threads too (a restored state's clip): one snapshot.
    const auto doc = document.status();
    setKeyEnabled (undoKey, doc.canUndo);
    setKeyEnabled (redoKey, doc.canRedo);

    // The factory bassline's name, marked " *" when the clip is no longer that bassline.
    const int index = doc.patternIndex;
    // The index is checked at both ends before the table is read, and a missing name is skipped.
    // In those cases the text holds at most the edit mark.
    juce::String shown;
    if (index >= 0 && index < nolvclip::kNumClipPatterns && nolvclip::kClipPatterns[index].name != nullptr)
        shown = nolvclip::kClipPatterns[index].name;
    shown += doc.edited ? " *" : "";
    if (name.getText() != shown)
        name.setText (shown, juce::dontSendNotification);
    // Returning the bars from this snapshot spares the caller a second read, which could already
    // see a different clip.
    return doc.bars;
}
