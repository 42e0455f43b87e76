#pragma once
// The plug-in's editor window: a fixed 1080 x 904 canvas, scaled as a whole, holding every control
// of the instrument, grouped by the section or page that shows it, bound to the parameters through
// the value-tree state, with four pages (KEYS, FX, CLIP, EQ). It reads the processor only through its face
// (processor/PluginProcessor.h). Message thread only.
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "processor/PluginProcessor.h"
#include "ui/clip/ClipKeys.h"
#include "ui/clip/ClipPanel.h"
#include "ui/displays/EQ8Display.h"
#include "ui/displays/ModWheelMeter.h"
#include "ui/displays/ScopeDisplay.h"
#include "ui/editor/Backdrop.h"
#include "ui/editor/KeyMirror.h"
#include "ui/editor/PageTabs.h"
#include "ui/editor/UiScale.h"
#include "ui/fx/FxPageControls.h"
#include "ui/header/AbComparison.h"
#include "ui/header/HeaderKeys.h"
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

class NolvBassSynthAudioProcessorEditor : public juce::AudioProcessorEditor,
                                          public juce::DragAndDropContainer,
                                          public juce::Timer,
                                          public juce::ChangeListener,
                                          public NolvTooltipHost
{
public:
    // The canvas, in logical pixels: the editor's one size (scaled as a whole by the UI and host scales).
    static constexpr int kCanvasWidth = 1080, kCanvasHeight = 904;

    // How a knob or fader writes its value (the numbers are fixed: the formatters switch on them).
    enum class Fmt
    {
        Hz = 0, Percent, Plain, Time, Level, OscWave, Octave, Semitones, LfoShape, LfoDest, WheelDest,
        Decibels, Voices, Slope, ArpPattern, ArpRate, ArpOctaves, Pan, Ratio, Q, Cents, SubWave, SatMode,
        LowCut, HighCut, DelayDiv, LfoDiv
    };

    // The page index kept in the processor's uiTab.
    enum EditorTab
    {
        keysPage = 0,
        fxPage = 1,
        clipPage = 2,
        eqPage = 3
    };

    using ParamId = nolvparams::ParamId;

    // The main panel's three knob looks (the look-and-feel reads the number); effect knobs and
    // the faders have none.
    enum class PanelRole
    {
        none = -1,
        large = 0,
        standard = 1,
        small = 2
    };

    // One knob or fader: caption, parameter, value format, the LFO flag, fader or knob, and its
    // look on the main panel.
    struct ControlRow
    {
        const char* caption;
        ParamId param;
        Fmt fmt;
        bool lfo;
        bool fader;
        PanelRole role;
        // The parameter's ID text, for the framework and the component properties.
        const char* id() const noexcept { return nolvparams::idOf (param); }
    };
    static constexpr int kNumControls = 79;
    // Every knob and fader in set-up order, each parameter at most once (EditorControlTable.cpp).
    static const ControlRow kControlTable[kNumControls];
    // The row of a parameter's control; null for a parameter without a knob or fader.
    static const ControlRow* controlRowOf (ParamId) noexcept;

    // The value texts of knobs and of the envelope faders (EditorValueText.cpp). Pure.
    static juce::String knobText (Fmt, double value);
    static juce::String faderText (Fmt, double value);

    // The no-effect cues (EditorCues.cpp). A knob that has no audible effect in the current
    // settings keeps working but is drawn subdued ("noEffect"), its tooltip says why and what to
    // change, and on the main panel its caption dims.
    enum class Cue
    {
        lfo,         // LFO DEPTH is 0 (and the wheel does not raise it)
        env,         // FILT ENV SUSTAIN is 0
        pw1, pw2,    // the oscillator's wave is not PULSE
        unison,      // one voice
        delayTime,   // SYNC is on, or the delay's MIX is 0
        delayOff,    // the delay's MIX is 0
        delayDiv,    // SYNC is off, or the delay's MIX is 0
        chorusOff, distOff, reverbOff,
        compIdle     // THRESHOLD at 0 dB
    };
    struct CueRow
    {
        ParamId param;           // the knob
        ParamId captionParam;    // the control whose caption is on screen (the beat division's is LFO RATE's)
        bool dimCaption;         // a main-panel knob: its caption dims and its tooltip returns to it
        Cue cue;
        const char* text;        // the sentence while inert
        const char* syncText;    // TIME and DIV: the sentence while SYNC is on; else null
    };
    // One section header of the painted panel: its title and where its text starts (EditorPaint.cpp).
    struct PanelHeader
    {
        const char* title;
        int x, y;
    };
    static const std::vector<PanelHeader>& panelHeaders();

    static constexpr int kNumCues = 30;
    static const CueRow kCueTable[kNumCues];   // in evaluation order

    explicit NolvBassSynthAudioProcessorEditor (NolvBassSynthAudioProcessor&);
    ~NolvBassSynthAudioProcessorEditor() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    // Hosts on Linux set their own scale after construction: shown as host scale x UI scale, the
    // UI scale lowered when the two together would outgrow the screen.
    void setScaleFactor (float newScale) override;

    // Pages (EditorPages.cpp).
    void selectTab (int tab);
    void raiseClipFullscreen();

    float getUiScale() const noexcept { return scaling.uiScale; }

    //== Menus, dialogs and key handlers ===============================================
    // Parameter menu (EditorParamMenu.cpp): right-click or control-click on a knob or fader.
    enum ParamMenuId
    {
        paramMenuLearn = 1,
        paramMenuForget = 2,
        paramMenuEnterValue = 3
    };
    void showMidiLearnMenu (const juce::String& paramID);
    juce::PopupMenu buildParamMenu (const juce::String& paramID) const;   // what showMidiLearnMenu shows
    void applyParamMenuChoice (const juce::String& paramID, int itemId);
    void enterValuePrompt (const juce::String& paramID);
    // The value dialog's "Set": false (nothing set) for an unknown ID, text that does not begin
    // with a number, or a value that is not finite.
    bool setTypedValue (const juce::String& paramID, const juce::String& typed);
    static juce::String valuePromptMessage (const juce::String& parameterName, const juce::NormalisableRange<float>&);

    // Main menu (EditorMainMenu.cpp), opened by the MENU key.
    enum MainMenuId
    {
        menuAbout = 1,
        menuWebsite = 2,
        menuMorePlugins = 3,
        menuHelp = 4,
        menuCheckUpdates = 6,
        menuResetInit = 10,
        menuSavePreset = 20,
        menuDeletePreset = 21,
        menuCopyPatch = 30,
        menuPastePatch = 31,
        menuUiScaleFirst = 100   // 100 + k: kUiScalePcts[k]
    };
    static constexpr int kNumUiScales = nolvuiscale::kNumListedScales;
    static constexpr const int (&kUiScalePcts)[kNumUiScales] = nolvuiscale::kListedPercents;
    void showMainMenu();
    juce::PopupMenu buildMainMenu() const;   // what showMainMenu shows
    void applyMainMenuChoice (int itemId);
    void checkForUpdatesNow();

    // Preset saving, deleting and the patch clipboard (EditorPresetFiles.cpp).
    void savePresetPrompt();
    void saveAnswered (const juce::String& typedName);   // the save dialog's "Save"
    void deleteCurrentPreset();
    void copyPatch();
    bool pastePatch();   // false when the clipboard holds no patch (nothing changed)

private:
    // Key handlers (EditorKeys.cpp).
    void installKeyHandlers();
    void stepBassline (int delta);
    void stepClipHistory (bool undo);
    void toggleClipPreview();
    void runSaveSteps (const juce::String& name);
    void chooseUiScale (int index);
    void showNotice (const juce::String& title, const juce::String& message);
    //== End of menus, dialogs and key handlers ========================================

private:
    friend struct EditorProbe;   // tests look at the members

    using ControlRef = nolvui::ControlRef;
    // The members behind kControlTable, row by row (EditorControlTable.cpp).
    std::array<ControlRef, kNumControls> controlRefs();
    ControlRef controlFor (ParamId);

    // Construction steps.
    // What a knob and a fader share: tooltip, default on double-click, parameter id, value pop-up,
    // parameter menu, value text, caption.
    void setupParamSlider (juce::Slider&, juce::Label& caption, const juce::String& captionText, ParamId,
                           std::function<juce::String (double)> formatter);
    void setupKnob (juce::Slider&, juce::Label& caption, const juce::String& captionText, Fmt, ParamId, bool lfo);
    void setupVerticalSlider (juce::Slider&, juce::Label& caption, const juce::String& captionText, Fmt, ParamId);
    void setupRows (int first, int last);   // control table rows first..last (1-based)
    void setupControls();                   // every control, key and panel, added in order
    void setupKeyboard();
    void bindControls();                    // attachments and the editor's own value texts
    void setupEqStrip();
    void installOverlayHooks();   // preset and bassline browsers, about panel
    void applyPanelStyle();
    void applyStartScale();
    // Applies the UI scale that fits the work area for the one wanted (uiScaleWanted).
    void applyUiScale();
    // Where the editor owns its window (the Standalone), moves that window, grown by a new scale,
    // back into the work area of its screen; in a plug-in host the host places the window.
    void keepOwnWindowInWorkArea();

    // Filled in as the later parts of the editor land: read-outs, cues, badge.
    void refreshClipControls();
    void refreshUpdateBadge();
    void updateNoEffectCues();

    // Painting (EditorPaint.cpp): the backdrop (wood, grain and panel photograph, Backdrop.h)
    // kept in backdropCache at a device pixel scale; then the plates, bezels and headers.
    void paintPlatesAndGrooves (juce::Graphics&);
    void paintBezels (juce::Graphics&);

    //== Members in construction order =========================================================
    std::vector<std::pair<juce::Slider*, std::function<juce::String (double)>>> valueFormatters;
    NolvBassSynthAudioProcessor& processorRef;
    // The backdrop, drawn on a worker thread while the rest of the editor is built, for the pixel
    // scale the editor is expected to open at; the first paint takes it (Backdrop.h).
    nolvbackdrop::Ahead backdropAhead { (float) kCanvasWidth,
                                        nolvbackdrop::expectedPixelScale (processorRef.uiSettings().scaleChosen, processorRef.uiSettings().scale),
                                        nolvbackdrop::embeddedPhoto() };
    NolvLookAndFeel lnf;

    // The KEYS page's sections (ui/keys/).
    OscSection osc { processorRef.apvts() };
    FilterSection filter { processorRef.apvts() };
    HaloSection halo { processorRef.shared(), processorRef.apvts() };
    ModSection mod { processorRef.apvts() };
    EnvelopeSection envelopes { processorRef.shared(), processorRef.apvts(), processorRef.generation() };
    OutputKnobs output;   // MASTER and PAN, in the header (ui/header/)
    // The FX page: its panel, every unit's knobs, switches, lamps and screens, and the chain rows.
    FxPageControls fxControls { processorRef.shared(), processorRef.apvts(),
                                [this] (int from, int to) { processorRef.swapFxOrder (from, to); } };
    // EQ page.
    EQ8Display eqGraph { processorRef.shared(), processorRef.apvts() };
    // The band strip: its knobs, keys, lamps and the band they are bound to (ui/eq/EqStrip).
    EqStrip eqStrip { processorRef.apvts(), processorRef.generation(), processorRef.uiSettings().eqBand, eqGraph };
    // Header, screens, keyboard and pages.
    // The header's preset keys and window, and the MENU key (ui/header/).
    HeaderKeys header { processorRef };
    ScopeDisplay scope { processorRef.shared() };
    LabeledKeyboard keyboard { processorRef.keyboardState(), juce::KeyboardComponentBase::horizontalKeyboard };
    KeyMirror keyMirror { processorRef };   // the MIDI input's held notes on the keyboard (the poll)
    PageTabs tabs;
    ClipPanel clipPanel { processorRef.clipDocument(), processorRef.shared() };
    // The CLIP page's keys beside the piano roll (ui/clip/ClipKeys).
    ClipKeys clipKeys { processorRef.apvts(), processorRef.shared(), processorRef.clipDocument() };
    bool clipPageShown = false;
    UpdateBadge updateBadge { processorRef.updateChecker() };
    UpdateNote updateNote;
    bool updateBootstrapDone = false;
    struct Scales
    {
        float uiScale = 1.0f;         // the UI scale this editor applied
        float uiScaleWanted = 1.0f;   // the one chosen (or the automatic one); uiScale when it fits the screen
        float hostScale = 1.0f;       // the scale the host asked for (Linux wrappers), applied on top
    };
    Scales scaling;
    juce::Image backdropCache;
    PresetBrowser presetBrowser { processorRef };
    ClipBrowser clipBrowser { processorRef.clipDocument() };
    AboutPanel aboutPanel;
    juce::TooltipWindow tooltipWindow { this, 500 };
    // A/B comparison: its keys and the two snapshots of the parameter state (ui/header/).
    AbComparison ab { processorRef };
    // Declared after every control they bind, so they go first. The poll shows what other
    // threads changed (ControlLinks.h).
    std::vector<std::unique_ptr<nolvui::SliderLink>> sliderAttachments;
    std::vector<std::unique_ptr<nolvui::ButtonLink>> buttonAttachments;
    // The panel photograph's embedded bytes (empty: the plain plate); decoded only while the
    // backdrop is rendered, straight to the size it is drawn at.
    nolvpictures::Source panelBackground;
    std::vector<std::unique_ptr<EnumTag>> panelTags;
    ModWheelMeter modWheelMeter;
    juce::Label wheelCaption { {}, "WHEEL" };
    int lastMainTab = 0;
    // Input that would wait in the X connection's queue reaches the window (XQueueReader.h).
    XQueueReader xQueueReader { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NolvBassSynthAudioProcessorEditor)
};
