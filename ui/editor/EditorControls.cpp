// Setting up the editor's controls: every knob and fader with its caption, the buttons, the screens
// and the pages, each added to the editor in a fixed order (later siblings lie above earlier ones);
// the members behind the control table's rows; binding the controls to their parameters; the
// main panel's looks.
#include "ui/editor/PluginEditor.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/PropertyNames.h"

namespace nolvui::editor
{
using Editor = NolvBassSynthAudioProcessorEditor;
using P = nolvparams::ParamId;

namespace
{
const juce::Colour kControlRed { 0xffff2840 };

void styleCaption (juce::Label& caption, const juce::String& text, const juce::String& paramID)
{
    caption.setText (text, juce::dontSendNotification);
    caption.getProperties().set (props::captionFor, paramID);
    caption.setJustificationType (juce::Justification::centred);
    caption.setColour (juce::Label::textColourId, kControlRed);
    caption.setFont (nolvCaptionFont());
    caption.setMinimumHorizontalScale (1.0f);   // a caption is never squeezed to fit
    caption.setBorderSize ({ 0, 0, 0, 0 });
}
} // namespace

void Editor::setupParamSlider (juce::Slider& slider, juce::Label& caption, const juce::String& captionText, ParamId param,
                               std::function<juce::String (double)> formatter)
{
    // The framework, the parameter menu and MIDI learn know the parameter by its ID text.
    const auto paramID = nolvui::paramText (param);
    slider.setTooltip (captionText);
    // Double-click (or Alt-click) returns to the parameter's default in plain units, through the
    // range's skew: the cutoff returns to its default frequency, not to mid-travel.
    auto& apvts = processorRef.apvts();
    if (auto* parameter = apvts.getParameter (paramID))
    {
        const auto range = apvts.getParameterRange (paramID);
        const auto normalised = juce::jlimit (0.0f, 1.0f, parameter->getDefaultValue());
        slider.setDoubleClickReturnValue (true, (double) range.convertFrom0to1 (normalised),
                                          juce::ModifierKeys::altModifier);
    }
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.getProperties().set (props::paramID, paramID);
    slider.setPopupDisplayEnabled (true, true, this, 2000);
    // Presses on a control also reach the editor (its parameter menu).
    slider.addMouseListener (&paramMenu, false);
    slider.setColour (juce::Slider::textBoxTextColourId, kControlRed);
    slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xff100404));
    slider.setColour (juce::Slider::textBoxOutlineColourId, kControlRed);

    slider.textFromValueFunction = formatter;
    valueFormatters.emplace_back (&slider, std::move (formatter));
    slider.updateText();
    addAndMakeVisible (slider);

    styleCaption (caption, captionText, paramID);
    addAndMakeVisible (caption);
}

void Editor::setupKnob (juce::Slider& slider, juce::Label& caption, const juce::String& captionText, Fmt fmt,
                        ParamId param, bool lfo)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.getProperties().set (props::lfo, lfo);
    setupParamSlider (slider, caption, captionText, param, [fmt] (double v) { return ControlText::knobText (fmt, v); });
}

void Editor::setupVerticalSlider (juce::Slider& slider, juce::Label& caption, const juce::String& captionText, Fmt fmt,
                                  ParamId param)
{
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setColour (juce::Slider::backgroundColourId, juce::Colour (0xff080202));
    slider.setColour (juce::Slider::trackColourId, juce::Colour (0xffc41e3a));
    slider.setColour (juce::Slider::thumbColourId, juce::Colour (0xffff3050));
    setupParamSlider (slider, caption, captionText, param, [fmt] (double v) { return ControlText::faderText (fmt, v); });
}

void Editor::setupRows (int first, int last)
{
    const auto refs = controlRefs();
    for (int row = first; row <= last; ++row)
    {
        const auto& ctl = ControlTable::kControlTable[row - 1];
        const auto& ref = refs[(size_t) row - 1];
        if (ctl.fader)
            setupVerticalSlider (*ref.slider, *ref.caption, ctl.caption, ctl.fmt, ctl.param);
        else
            setupKnob (*ref.slider, *ref.caption, ctl.caption, ctl.fmt, ctl.param, ctl.lfo);
        // The two wave selectors draw their five shapes around the knob.
        if (row == 1 || row == 7)
            ref.slider->getProperties().set (props::waveIcons, true);
    }
}

void Editor::setupControls()
{
    setupRows (1, 16);
    setupRows (17, 28);

    halo.addRingAndButtons (*this);

    setupRows (29, 34);
    mod.addRateButtons (*this);

    setupRows (35, 68);

    fxControls.setUpSwitchesAndRows();

    addAndMakeVisible (eqGraph);
    eqGraph.setVisible (false);

    setupRows (69, 79);

    filter.addButtons (*this);
    header.setUp (*this);

    // The badge sets itself up as a lit panel button that opens the download page; it shows only
    // while the checker knows a newer version.
    addChildComponent (updateBadge);
    addChildComponent (updateNote);

    envelopes.addScreens (*this);
    addAndMakeVisible (scope);
    halo.addScreen (*this);

    setupKeyboard();

    tabs.setUp (*this);

    addAndMakeVisible (fxControls.panel());
    fxControls.panel().setVisible (false);
    addAndMakeVisible (clipPanel);
    clipPanel.setVisible (false);

    clipButtons.setUp();
    clipButtons.onClose = [this] { selectTab (lastMainTab); };
}

void Editor::setupKeyboard()
{
    keyboard.setAvailableRange (12, 84);
    keyboard.setLowestVisibleKey (12);
    keyboard.setScrollButtonsVisible (false);
    keyboard.setOctaveForMiddleC (4);

    using K = juce::MidiKeyboardComponent;
    keyboard.setColour (K::whiteNoteColourId, juce::Colour (0xffe6d8c4));
    keyboard.setColour (K::blackNoteColourId, juce::Colour (0xff160a06));
    keyboard.setColour (K::keySeparatorLineColourId, juce::Colour (0xff3a1a06));
    keyboard.setColour (K::keyDownOverlayColourId, kRed.withAlpha ((juce::uint8) 0xb2));
    keyboard.setColour (K::mouseOverKeyOverlayColourId, kRed.withAlpha ((juce::uint8) 0x4c));
    keyboard.setColour (K::shadowColourId, juce::Colours::black.withAlpha ((juce::uint8) 0x80));
    keyboard.setColour (K::upDownButtonBackgroundColourId, kBodyDk);
    keyboard.setColour (K::upDownButtonArrowColourId, kText);
    addAndMakeVisible (keyboard);
}

//==============================================================================
// The members behind the control table's rows: every knob and fader belongs to a section or page.
std::array<Editor::ControlRef, Editor::kNumControls> Editor::controlRefs()
{
    std::array<ControlRef, kNumControls> refs {};
    for (size_t row = 0; row < refs.size(); ++row)
    {
        refs[row] = controlFor (ControlTable::kControlTable[row].param);
        jassert (refs[row].slider != nullptr);   // every row has its knob
    }
    return refs;
}

Editor::ControlRef Editor::controlFor (ParamId param)
{
    // Every knob and fader belongs to a section or page class that hands it out by parameter.
    for (const auto& ref : { osc.control (param), filter.control (param), envelopes.control (param), halo.control (param),
                             mod.control (param), output.control (param), fxControls.control (param) })
        if (ref.slider != nullptr)
            return ref;
    return {};
}

//==============================================================================
// Binding the controls to their parameters: the framework's attachments move a parameter when its
// control moves and back; the editor then puts its own value texts back on every knob and fader
// (the attachments replace them with the parameter's text, which is what the host shows).
void Editor::bindControls()
{
    auto& apvts = processorRef.apvts();

    // The clip page's buttons and the EQ graph lie above the main panel (the effect page's controls
    // go into its own panel); the buttons show with their page.
    clipButtons.addTo (*this);
    refreshClipControls();
    eqGraph.toFront (false);

    fxControls.setShown (false);

    // Every knob and fader of the control table, then the switches with buttons of their own.
    const auto refs = controlRefs();
    for (int row = 0; row < kNumControls; ++row)
        sliderAttachments.push_back (nolvui::linkSlider (apvts, ControlTable::kControlTable[row].id(), *refs[(size_t) row].slider,
                                                          processorRef.generation()));
    halo.linkButtons (buttonAttachments);
    fxControls.linkDelaySwitches (buttonAttachments);

    // The attachments installed the parameter's text; the panel speaks its own words. Typed text
    // still goes through the parameter's own reading.
    for (auto& [slider, formatter] : valueFormatters)
    {
        slider->textFromValueFunction = formatter;
        slider->updateText();
    }

    buttonAttachments.push_back (clipButtons.linkOnButton());
    fxControls.setUpLamps (buttonAttachments);
}

//==============================================================================
// The main panel's looks: its photograph, the three knob looks, its engraved buttons and captions,
// the value tags under the list knobs, the mod wheel's meter.
void Editor::applyPanelStyle()
{
    // Only the bytes: the backdrop decodes the photograph when it is rendered.
    painter.usePhotograph();

    // Three panel knob looks: the large main knobs, the standard ones, the small modulation ones.
    const auto refs = controlRefs();
    for (int row = 0; row < kNumControls; ++row)
    {
        if (ControlTable::kControlTable[row].role == ControlTable::PanelRole::none)
            continue;
        const auto& ref = refs[(size_t) row];
        ref.slider->getProperties().set (props::panelRole, (int) ControlTable::kControlTable[row].role);
        ref.caption->setColour (juce::Label::textColourId, kPanelCaptionInk);
        ref.caption->getProperties().set (props::engraved, true);
    }

    envelopes.styleForPanel();

    for (auto* b : ab.buttons())
        b->getProperties().set (props::panelButton, true);
    header.styleForPanel();
    mod.styleButtonsForPanel();

    osc.styleForPanel();

    // Value tags under the knobs whose value is a name from a list.
    panelTags.clear();
    for (auto* s : { osc.control (P::osc1Wave).slider, osc.control (P::osc2Wave).slider, osc.control (P::subWave).slider, mod.control (P::lfoShape).slider,
                     mod.control (P::lfoDest).slider, mod.control (P::modwheelDest).slider, mod.control (P::satMode).slider,
                     mod.control (P::lfoDiv).slider })
    {
        panelTags.push_back (std::make_unique<EnumTag> (*s, 10.0f));
        addAndMakeVisible (*panelTags.back());
    }

    for (auto& tag : panelTags)
        if (tag->getSlider() == mod.control (P::lfoDiv).slider)
            mod.setDivisionTag (tag.get());

    addAndMakeVisible (modWheelMeter);

    wheelCaption.setJustificationType (juce::Justification::centredLeft);
    if (wheelCaption.getFont() != nolvCaptionFont())
        wheelCaption.setFont (nolvCaptionFont());
    if (wheelCaption.getBorderSize() != juce::BorderSize<int> (0))
        wheelCaption.setBorderSize (juce::BorderSize<int> (0));
    wheelCaption.setColour (juce::Label::textColourId, kPanelCaptionInk);
    wheelCaption.getProperties().set (props::engraved, true);
    wheelCaption.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (wheelCaption);
}
} // namespace nolvui::editor
