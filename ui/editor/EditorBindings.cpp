// Binding the controls to their parameters: the framework's attachments move a parameter when its
// control moves and back; the editor then puts its own value texts back on every knob and fader
// (the attachments replace them with the parameter's text, which is what the host shows).
#include "ui/editor/PluginEditor.h"

using Editor = NolvBassSynthAudioProcessorEditor;

using P = nolvparams::ParamId;

void Editor::bindControls()
{
    auto& apvts = processorRef.apvts();

    // The clip page's keys and the EQ graph lie above the main panel (the effect page's controls
    // go into its own panel); the keys show with their page.
    clipKeys.addTo (*this);
    refreshClipControls();
    eqGraph.toFront (false);

    fxControls.setShown (false);

    // Every knob and fader of the control table, then the switches with keys of their own.
    const auto refs = controlRefs();
    for (int row = 0; row < kNumControls; ++row)
        sliderAttachments.push_back (nolvui::linkSlider (apvts, kControlTable[row].id(), *refs[(size_t) row].slider,
                                                          processorRef.generation()));
    halo.linkKeys (buttonAttachments);
    fxControls.linkDelaySwitches (buttonAttachments);

    // The attachments installed the parameter's text; the panel speaks its own words. Typed text
    // still goes through the parameter's own reading.
    for (auto& [slider, formatter] : valueFormatters)
    {
        slider->textFromValueFunction = formatter;
        slider->updateText();
    }

    buttonAttachments.push_back (clipKeys.linkOnKey());
    fxControls.setUpLamps (buttonAttachments);
}
