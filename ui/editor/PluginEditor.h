#pragma once
// The plug-in's editor window: a fixed 1080 x 904 canvas, scaled as a whole, holding every control
// of the instrument, grouped by the section or page that shows it, bound to the parameters through
// the value-tree state, with four pages (KEYS, FX, CLIP, EQ). It reads the processor only through its face
// (processor/PluginProcessor.h). Message thread only.
//
// The editor builds its parts in a fixed order and wires them together: PluginEditor.cpp holds its
// life, the hooks its parts call and the poll; EditorControls.cpp the set-up and binding of the
// knobs and faders from the control table; EditorLayout.cpp where everything sits, the page
// switch and the paint. Its menus and dialogs, the no-effect cues, the window's scale and the
// panel's painting are classes of their own (MainMenu, ParamMenu, PresetDialogs, NoEffectCues,
// EditorScaling, PanelPainter).
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "processor/PluginProcessor.h"
#include "ui/clip/ClipButtons.h"
#include "ui/clip/ClipPanel.h"
#include "ui/displays/Eq8Display.h"
#include "ui/displays/ModWheelMeter.h"
#include "ui/displays/ScopeDisplay.h"
#include "ui/editor/Backdrop.h"
#include "ui/editor/ControlTable.h"
#include "ui/editor/EditorScaling.h"
#include "ui/editor/KeyMirror.h"
#include "ui/editor/MainMenu.h"
#include "ui/editor/NoEffectCues.h"
#include "ui/editor/PageTabs.h"
#include "ui/editor/PanelPainter.h"
#include "ui/editor/ParamMenu.h"
#include "ui/editor/PresetDialogs.h"
#include "ui/editor/UiScale.h"
#include "ui/fx/FxPageControls.h"
#include "ui/header/AbComparison.h"
#include "ui/header/HeaderButtons.h"
#include "ui/header/OutputKnobs.h"
#include "ui/keys/EnvelopeSection.h"
#include "ui/keys/FilterSection.h"
#include "ui/keys/HaloSection.h"
#include "ui/keys/ModSection.h"
#include "ui/keys/OscSection.h"
#include "ui/eq/EqStrip.h"
#include "ui/panels/AboutPanel.h"
#include "ui/panels/ClipBrowser.h"
#include "ui/panels/PresetBrowser.h"
#include "ui/panels/UpdateBadge.h"
#include "ui/panels/UpdateNote.h"
#include "ui/toolkit/ClickableLabel.h"
#include "ui/toolkit/ControlLinks.h"
#include "ui/toolkit/EmbeddedPictures.h"
#include "ui/toolkit/EnumTag.h"
#include "ui/toolkit/LabeledKeyboard.h"
#include "ui/toolkit/NolvLookAndFeel.h"
#include "ui/toolkit/ParamAccess.h"
#include "ui/toolkit/PresetWindow.h"
#include "ui/toolkit/TooltipHost.h"
#include "ui/toolkit/XQueueReader.h"

struct EditorProbe;

namespace nolvui::editor
{
class NolvBassSynthAudioProcessorEditor : public juce::AudioProcessorEditor,
                                          public juce::DragAndDropContainer,
                                          public juce::Timer,
                                          public juce::ChangeListener,
                                          public NolvTooltipHost
{
public:
    // The canvas, in logical pixels: the editor's one size (scaled as a whole by the UI and host scales).
    static constexpr int kCanvasWidth = 1080, kCanvasHeight = 904;

    // The page index kept in the processor's uiTab.
    enum EditorTab
    {
        keysPage = 0,
        fxPage = 1,
        clipPage = 2,
        eqPage = 3
    };

    using ParamId = nolvparams::ParamId;

    explicit NolvBassSynthAudioProcessorEditor (nolvprocessor::NolvBassSynthAudioProcessor&);
    ~NolvBassSynthAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    // Hosts on Linux set their own scale after construction: shown as host scale x UI scale, the
    // UI scale lowered when the two together would outgrow the screen.
    void setScaleFactor (float newScale) override { scaling.setHostScale (newScale); }

    // Pages (EditorLayout.cpp).
    void selectTab (int tab);
    void raiseClipFullscreen();

    float getUiScale() const noexcept { return scaling.uiScale(); }

    //== Menus and dialogs, as the user reaches them =====================================
    // The parameter menu of a knob or fader (ParamMenu): right-click or control-click on it.
    void showMidiLearnMenu (const juce::String& paramID) { paramMenu.showMidiLearnMenu (paramID); }
    juce::PopupMenu buildParamMenu (const juce::String& paramID) const { return paramMenu.buildParamMenu (paramID); }
    void applyParamMenuChoice (const juce::String& paramID, int itemId) { paramMenu.applyParamMenuChoice (paramID, itemId); }
    void enterValuePrompt (const juce::String& paramID) { paramMenu.enterValuePrompt (paramID); }
    bool setTypedValue (const juce::String& paramID, const juce::String& typed) { return paramMenu.setTypedValue (paramID, typed); }

    // The MENU button's menu (MainMenu).
    void showMainMenu() { mainMenu.showMainMenu(); }
    juce::PopupMenu buildMainMenu() const { return mainMenu.buildMainMenu(); }
    void applyMainMenuChoice (int itemId) { mainMenu.applyMainMenuChoice (itemId); }

    // Saving a preset and the patch clipboard (PresetDialogs).
    void savePresetPrompt() { presetDialogs.savePresetPrompt(); }
    void copyPatch() { presetDialogs.copyPatch(); }
    bool pastePatch() { return presetDialogs.pastePatch(); }   // false when the clipboard holds no patch

private:
    friend struct ::EditorProbe;   // tests look at the members

    using ControlRef = nolvui::ControlRef;
    using Fmt = ControlTable::Fmt;
    static constexpr int kNumControls = ControlTable::kNumControls;
    // The members behind the control table, row by row (EditorControls.cpp).
    std::array<ControlRef, kNumControls> controlRefs();
    ControlRef controlFor (ParamId);

    // Construction steps (EditorControls.cpp).
    // What a knob and a fader share: tooltip, default on double-click, parameter id, value pop-up,
    // parameter menu, value text, caption.
    void setupParamSlider (juce::Slider&, juce::Label& caption, const juce::String& captionText, ParamId,
                           std::function<juce::String (double)> formatter);
    void setupKnob (juce::Slider&, juce::Label& caption, const juce::String& captionText, Fmt, ParamId, bool lfo);
    void setupVerticalSlider (juce::Slider&, juce::Label& caption, const juce::String& captionText, Fmt, ParamId);
    void setupRows (int first, int last);   // control table rows first..last (1-based)
    void setupControls();                   // every control, button and panel, added in order
    void setupKeyboard();
    void bindControls();                    // attachments and the editor's own value texts
    void applyPanelStyle();

    // Wiring (PluginEditor.cpp): what the buttons the editor wires do, the overlays.
    void installKeyHandlers();
    void stepBassline (int delta);
    void stepClipHistory (bool undo);
    void toggleClipPreview();
    void setupEqStrip();
    void installOverlayHooks();   // preset and bassline browsers, about panel

    // The poll's pieces (PluginEditor.cpp).
    void refreshClipControls();
    void refreshUpdateBadge();

    //== Members in construction order =========================================================
    std::vector<std::pair<juce::Slider*, std::function<juce::String (double)>>> valueFormatters;
    nolvprocessor::NolvBassSynthAudioProcessor& processorRef;
    // What the editor paints under its children; its backdrop is drawn on a worker thread while
    // the rest of the editor is built (PanelPainter.h).
    PanelPainter painter { (float) kCanvasWidth,
                           expectedPixelScale (processorRef.uiSettings().scaleChosen, processorRef.uiSettings().scale) };
    NolvLookAndFeel lnf;

    // The KEYS page's sections (ui/keys/).
    keys::OscSection osc { processorRef.apvts() };
    keys::FilterSection filter { processorRef.apvts() };
    keys::HaloSection halo { processorRef.shared(), processorRef.apvts() };
    keys::ModSection mod { processorRef.apvts() };
    keys::EnvelopeSection envelopes { processorRef.shared(), processorRef.apvts(), processorRef.generation() };
    header::OutputKnobs output;   // MASTER and PAN, in the header (ui/header/)
    // The FX page: its panel, every unit's knobs, switches, lamps and screens, and the chain rows.
    fx::FxPageControls fxControls { processorRef.shared(), processorRef.apvts(),
                                    [this] (int from, int to) { processorRef.swapFxOrder (from, to); } };
    // EQ page.
    displays::Eq8Display eqGraph { processorRef.shared(), processorRef.apvts() };
    // The band strip: its knobs, buttons, lamps and the band they are bound to (ui/eq/EqStrip).
    eq::EqStrip eqStrip { processorRef.apvts(), processorRef.generation(), processorRef.uiSettings().eqBand, eqGraph };
    // Header, screens, keyboard and pages.
    // The header's preset buttons and window, and the MENU button (ui/header/).
    header::HeaderButtons header { processorRef };
    displays::ScopeDisplay scope { processorRef.shared() };
    LabeledKeyboard keyboard { processorRef.keyboardState(), juce::KeyboardComponentBase::horizontalKeyboard };
    KeyMirror keyMirror { processorRef };   // the MIDI input's held notes on the keyboard (the poll)
    PageTabs tabs;
    clip::ClipPanel clipPanel { processorRef.clipDocument(), processorRef.shared() };
    // The CLIP page's buttons beside the piano roll (ui/clip/ClipButtons).
    clip::ClipButtons clipButtons { processorRef.apvts(), processorRef.shared(), processorRef.clipDocument() };
    bool clipPageShown = false;
    panels::UpdateBadge updateBadge { processorRef.updateChecker() };
    panels::UpdateNote updateNote;
    bool updateBootstrapDone = false;
    // The window's scale: the UI scale chosen and fitted to the screen, the host's on top.
    EditorScaling scaling { *this, processorRef.uiSettings() };
    panels::PresetBrowser presetBrowser { processorRef };
    panels::ClipBrowser clipBrowser { processorRef.clipDocument() };
    panels::AboutPanel aboutPanel;
    juce::TooltipWindow tooltipWindow { this, 500 };
    // A/B comparison: its buttons and the two snapshots of the parameter state (ui/header/).
    header::AbComparison ab { processorRef };
    // Declared after every control they bind, so they go first. The poll shows what other
    // threads changed (ControlLinks.h).
    std::vector<std::unique_ptr<nolvui::SliderLink>> sliderAttachments;
    std::vector<std::unique_ptr<nolvui::ButtonLink>> buttonAttachments;
    std::vector<std::unique_ptr<EnumTag>> panelTags;
    displays::ModWheelMeter modWheelMeter;
    juce::Label wheelCaption { {}, "WHEEL" };
    int lastMainTab = 0;
    // Input that would wait in the X connection's queue reaches the window (XQueueReader.h).
    XQueueReader xQueueReader { *this };
    // The menus, dialogs and cues, acting on the parts above.
    ParamMenu paramMenu { processorRef.midiLearn(), processorRef.apvts(), *this };
    PresetDialogs presetDialogs { processorRef, header, presetBrowser, ab, *this };
    MainMenu mainMenu { processorRef, *this, header, aboutPanel, scaling, presetDialogs, updateBadge, updateNote };
    NoEffectCues cues { processorRef.apvts(), processorRef.shared(), [this] (ParamId p) { return controlFor (p); },
                        panelTags, mod, fxControls };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NolvBassSynthAudioProcessorEditor)
};
} // namespace nolvui::editor
