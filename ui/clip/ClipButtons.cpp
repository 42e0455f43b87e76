// The CLIP page's buttons: their looks, place, visibility and what they show of the clip's state.
#include "ui/clip/ClipButtons.h"

#include "processor/clip/Clip.h"
#include "ui/toolkit/ParamAccess.h"
#include "ui/toolkit/PropertyNames.h"

namespace nolvui::clip
{
namespace
{
// Enabled buttons are fully opaque; a button that cannot act now is drawn faded.
void setButtonEnabled (juce::Button& button, bool enabled)
{
    // showState comes through here for three buttons on each call, so both properties are written
    // only when they differ.
    if (button.isEnabled() != enabled)
        button.setEnabled (enabled);
    // The component keeps its alpha in 8 bits: compare with a tolerance.
    const auto alpha = enabled ? 1.0f : 0.62f;
    // 0.62 is stored as 158/255, about 0.6196, so an exact compare would find a difference on each
    // call and set the alpha again.
    if (std::abs (button.getAlpha() - alpha) > 0.01f)
        button.setAlpha (alpha);
}
} // namespace

// Only references are kept, so the parameter state, the engine's shared values and the document
// must all outlive this object. Nothing is styled or wired until setUp runs.
ClipButtons::ClipButtons (juce::AudioProcessorValueTreeState& state, const nolvprocessor::EngineShared& sharedIn, nolvclip::ClipDocument& doc)
    : apvts (state), shared (sharedIn), document (doc)
{
}

void ClipButtons::setUp()
{
    onButton.setClickingTogglesState (true);
    onButton.setTooltip ("Enable the clip sequencer");
    // PLAY does not flip itself on a click. showState lights it from clipPlayState, so it shows
    // what the clip is doing rather than what was last clicked.
    playButton.setClickingTogglesState (false);
    closeButton.setTooltip ("Back to the main panel");
    prevButton.setTooltip ("Previous clip");
    nextButton.setTooltip ("Next clip");
    undoButton.setTooltip ("Undo the last change to the clip");
    redoButton.setTooltip ("Redo");
    // CLOSE is left out of this list, so it does not carry the panelButton property.
    for (auto* b : { &onButton, &playButton, &prevButton, &nextButton, &undoButton, &redoButton })
        b->getProperties().set (props::panelButton, true);

    // Each handler looks its hook up at click time, so a hook may be assigned after setUp. An
    // unset hook makes the click do nothing, where calling an empty std::function would throw. The
    // handlers capture this, so the object has to stay at its address.
    closeButton.onClick = [this] { if (onClose) onClose(); };
    playButton.onClick = [this] { if (onPlay) onPlay(); };
    prevButton.onClick = [this] { if (onStepBassline) onStepBassline (-1); };
    nextButton.onClick = [this] { if (onStepBassline) onStepBassline (+1); };
    undoButton.onClick = [this] { if (onHistory) onHistory (true); };
    redoButton.onClick = [this] { if (onHistory) onHistory (false); };

    name.setJustificationType (juce::Justification::centred);
    name.setColour (juce::Label::backgroundColourId, juce::Colour (0xff080101));
    name.setColour (juce::Label::textColourId, juce::Colour (0xffff2840));
    name.setColour (juce::Label::outlineColourId, juce::Colour (0x66ff2840));
    name.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 10.0f, juce::Font::bold));
    name.setTooltip ("Click to browse basslines");
    name.onClick = [this] { if (onBrowse) onBrowse(); };
}

void ClipButtons::addTo (juce::Component& editor)
{
    // addChildComponent leaves a component's visibility alone, so nothing appears before setShown
    // (true). Later entries lie above earlier ones; keep the order equal to the one in raise.
    for (auto* c : std::initializer_list<juce::Component*> { &onButton, &playButton, &prevButton, &nextButton, &closeButton, &undoButton,
                                                             &redoButton, &name })
        editor.addChildComponent (*c);
}

std::unique_ptr<nolvui::ButtonLink> ClipButtons::linkOnButton()
{
    // The caller owns the link that comes back; no pointer to it is kept here.
    return nolvui::linkButton (apvts, nolvui::paramText (nolvparams::ParamId::clipOn), onButton);
}

void ClipButtons::setShown (bool shown)
{
    // All eight change together, which is what lets isShown answer from PLAY alone.
    for (auto* c : std::initializer_list<juce::Component*> { &onButton, &playButton, &prevButton, &nextButton, &closeButton, &undoButton,
                                                             &redoButton, &name })
        c->setVisible (shown);
}

void ClipButtons::raise()
{
    // Each call puts its component on top of the ones before it, so the last entry ends up
    // highest. Passing false leaves the keyboard focus where it is.
    for (auto* c : std::initializer_list<juce::Component*> { &onButton, &playButton, &prevButton, &nextButton, &closeButton, &undoButton,
                                                             &redoButton, &name })
        c->toFront (false);
}

void ClipButtons::layOut (juce::Rectangle<int> roll, int canvasWidth)
{
    // Two columns of 56 with a gap of 8: the first spans 16 to 72, the second 80 to 136, and the
    // name covers both with 120. Rows are 30 apart, so UNDO at 112 is followed by the 142 where
    // ClipPanel::resized starts its own left-hand buttons. CLOSE ignores the roll and ends 16
    // short of the canvas's right edge.
    const int cx = roll.getX(), cy = roll.getY();
    onButton.setBounds (cx + 16, cy + 22, 56, 22);
    playButton.setBounds (cx + 80, cy + 22, 56, 22);
    name.setBounds (cx + 16, cy + 52, 120, 22);
    prevButton.setBounds (cx + 16, cy + 82, 56, 22);
    nextButton.setBounds (cx + 80, cy + 82, 56, 22);
    undoButton.setBounds (cx + 16, cy + 112, 56, 22);
    redoButton.setBounds (cx + 80, cy + 112, 56, 22);
    closeButton.setBounds (canvasWidth - 96, 16, 80, 30);
}

int ClipButtons::showState()
{
    // A parameter that cannot be found counts as the clip being off.
    const auto* clipOn = nolvui::rawValueOf (apvts, nolvparams::ParamId::clipOn);
    const bool on = clipOn != nullptr && clipOn->load() > 0.5f;
    // Each shared value is loaded once, so the text, tooltip and enabled state below are worked
    // out from the same numbers even if another thread changes them meanwhile.
    const int state = shared.clipPlayState.load();
    const int transpose = shared.clipTranspose.load();
    const bool noteTrigger = shared.clipTrigger.load() == 1;
    const bool hostRunning = shared.hostPlaying.load();

    // What PLAY would do now, or why it cannot.
    const juce::String idleTip = ! on ? "Switch the clip ON first"
                                 : noteTrigger && hostRunning ? "Play a note to start the clip"
                                 : state == 1 ? "Stop the preview"
                                              : "Preview the clip with the host stopped";
    // States 0 and 1 keep idleTip; 2 and 3 replace it. The sign is written by hand so that upward
    // shifts show one too: -5 gives "NOTE -5" and 0 gives "NOTE +0".
    juce::String text = "PLAY", tip = idleTip;
    if (state == 1)
        text = "STOP";
    else if (state == 2)
        text = "SYNC", tip = "Following your host's transport";
    else if (state == 3)
        text = juce::String ("NOTE ") + (transpose < 0 ? "-" : "+") + juce::String (std::abs (transpose)),
        tip = "A held note is playing the clip";

    if (playButton.getButtonText() != text)
        playButton.setButtonText (text);
    // Without dontSendNotification a refresh could count as a click and call onPlay.
    playButton.setToggleState (state != 0, juce::dontSendNotification);
    if (playButton.getTooltip() != tip)
        playButton.setTooltip (tip);
    // Off while the clip is off, and while a note-started clip waits for a note with the host running.
    setButtonEnabled (playButton, on && (state != 0 || ! hostRunning || ! noteTrigger));

    // The clip document is written by host threads too (a restored state's clip): one snapshot.
    const auto doc = document.status();
    setButtonEnabled (undoButton, doc.canUndo);
    setButtonEnabled (redoButton, doc.canRedo);

    // The factory bassline's name, marked " *" when the clip is no longer that bassline.
    const int index = doc.patternIndex;
    // An index outside the table leaves the name empty, so an edited clip with no factory bassline
    // shows just the " *".
    juce::String shown;
    if (index >= 0 && index < nolvclip::kNumClipPatterns && nolvclip::kClipPatterns[index].name != nullptr)
        shown = nolvclip::kClipPatterns[index].name;
    shown += doc.edited ? " *" : "";
    if (name.getText() != shown)
        name.setText (shown, juce::dontSendNotification);
    // The length comes from the same snapshot as the name and the undo state, so the caller gets a
    // value that matches what the buttons show.
    return doc.bars;
}
} // namespace nolvui::clip
