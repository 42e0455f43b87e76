#pragma once
// The editor as a test sees it: made through the plug-in's entry point, opened and closed as a
// host does, and looked into through the friend it declares. EditorProbe reads the editor's own
// state and hands out its child components, which tests drive through their own faces (clicks,
// keys, a page's showUnit, a timer's tick).
#include <functional>

#include "tests/editor/ClipPanelProbe.h"
#include "tests/editor/EditorSupport.h"
#include "ui/editor/PluginEditor.h"
#include "ui/toolkit/PropertyNames.h"

using Editor = nolvui::editor::NolvBassSynthAudioProcessorEditor;

struct EditorProbe
{
    static nolvui::fx::FxPageControls& fxPage (Editor& e) { return e.fxControls; }
    static nolvui::header::AbComparison& ab (Editor& e) { return e.ab; }
    static const juce::ValueTree& abSlot (Editor& e, bool slotA) { return slotA ? e.ab.slotA : e.ab.slotB; }
    static bool abActiveIsA (Editor& e) { return e.ab.activeIsA; }
    static int shownFxUnit (Editor& e) { return e.fxControls.shownUnit(); }
    static int lastMainTab (Editor& e) { return e.lastMainTab; }
    static bool clipPageShown (Editor& e) { return e.clipPageShown; }
    static int lfoRateModeShown (Editor& e) { return e.mod.lfoRateModeShown; }
    static nolvui::fx::FxPanel& fxPanel (Editor& e) { return e.fxControls.fxPanel; }
    static nolvui::clip::ClipPanel& clipPanel (Editor& e) { return e.clipPanel; }
    static nolvui::displays::Eq8Display& eqGraph (Editor& e) { return e.eqGraph; }
    static nolvui::LabeledKeyboard& keyboard (Editor& e) { return e.keyboard; }
    static std::vector<nolvui::EnumTag*> panelTags (Editor& e)
    {
        std::vector<nolvui::EnumTag*> tags;
        for (auto& t : e.panelTags)
            tags.push_back (t.get());
        return tags;
    }
    static size_t formatterCount (Editor& e) { return e.valueFormatters.size(); }
    static juce::Slider* firstFormatted (Editor& e) { return e.valueFormatters.front().first; }
    static juce::Slider* lastFormatted (Editor& e) { return e.valueFormatters.back().first; }
    static juce::TextButton& fxLamp (Editor& e, int unit) { return e.fxControls.fxLampButtons[unit]; }
    static nolvui::fx::FxSlot& fxSlot (Editor& e, int k) { return e.fxControls.fxSlots[k]; }
    static nolvui::fx::FxDisplay& fxDisplay (Editor& e, int unit) { return e.fxControls.fxDisplays[(size_t) unit]; }
    static juce::TextButton& fxSwitch (Editor& e, bool sync) { return sync ? e.fxControls.delaySyncButton : e.fxControls.pingPongButton; }
    static nolvui::editor::KeyMirror& keyMirror (Editor& e) { return e.keyMirror; }
    static nolvui::displays::ModWheelMeter& modWheelMeter (Editor& e) { return e.modWheelMeter; }
    static nolvui::displays::EqBandLamps& eqBandLamps (Editor& e) { return e.eqStrip.lamps(); }
    static nolvui::PresetWindow& presetName (Editor& e) { return e.header.presetName; }
    static nolvui::panels::PresetBrowser& presetBrowser (Editor& e) { return e.presetBrowser; }
    static juce::TextButton& textButton (Editor& e, const char* name) { return *dynamic_cast<juce::TextButton*> (member (e, name)); }
    static nolvui::ClickableLabel& clipName (Editor& e) { return e.clipButtons.name; }
    static nolvui::panels::UpdateBadge& updateBadge (Editor& e) { return e.updateBadge; }
    static nolvui::panels::UpdateNote& updateNote (Editor& e) { return e.updateNote; }
    static juce::Component& aboutPanel (Editor& e) { return e.aboutPanel; }
    static juce::Component& haloRing (Editor& e) { return e.halo.ring; }
    static nolvui::displays::HaloDisplay& haloDisplay (Editor& e) { return e.halo.screen; }
    // Where a control sits on the canvas, also when it lives inside a panel of its own (the EQ strip).
    static juce::Rectangle<int> canvasBounds (Editor& e, juce::Component& c)
    {
        auto* parent = c.getParentComponent();
        return parent == nullptr || parent == &e ? c.getBounds() : e.getLocalArea (parent, c.getBounds());
    }

    // An editor member by its name, for the layout table.
    static juce::Component* member (Editor& e, const juce::String& name)
    {
        const std::pair<const char*, juce::Component*> members[] = {
            { "presetNextButton", &e.header.presetNextButton }, { "presetName", &e.header.presetName },
            { "presetPrevButton", &e.header.presetPrevButton }, { "abButtonA", &e.ab.buttonA }, { "abButtonB", &e.ab.buttonB },
            { "abCopyButton", &e.ab.copyButton }, { "menuButton", &e.header.menuButton }, { "updateBadge", &e.updateBadge },
            { "scope", &e.scope }, { "subOnButton", &e.osc.subOnButton }, { "ampEnvView", &e.envelopes.ampView },
            { "filterEnvView", &e.envelopes.filterView }, { "fxPanel", &e.fxControls.fxPanel }, { "presetBrowser", &e.presetBrowser },
            { "clipBrowser", &e.clipBrowser }, { "aboutPanel", &e.aboutPanel }, { "haloOnButton", &e.halo.onButton },
            { "haloLfoButton", &e.halo.lfoButton }, { "haloFilterButton", &e.halo.filterButton },
            { "haloEnvButton", &e.halo.envButton }, { "haloRing", &e.halo.ring }, { "haloDisplay", &e.halo.screen },
            { "wheelCaption", &e.wheelCaption }, { "modWheelMeter", &e.modWheelMeter },
            { "filterLpButton", &e.filter.lowPassButton }, { "filterHpButton", &e.filter.highPassButton },
            { "slope12Button", &e.filter.slope12Button }, { "slope24Button", &e.filter.slope24Button }, { "lfoHzButton", &e.mod.lfoHzButton },
            { "lfoBeatButton", &e.mod.lfoBeatButton }, { "keysTab", &e.tabs.keysTab }, { "fxTab", &e.tabs.fxTab },
            { "clipTab", &e.tabs.clipTab }, { "eqTab", &e.tabs.eqTab }, { "keyboard", &e.keyboard }, { "clipPanel", &e.clipPanel },
            { "clipOnButton", &e.clipButtons.onButton }, { "clipPlayButton", &e.clipButtons.playButton }, { "clipName", &e.clipButtons.name },
            { "clipPrevButton", &e.clipButtons.prevButton }, { "clipNextButton", &e.clipButtons.nextButton },
            { "clipUndoButton", &e.clipButtons.undoButton }, { "clipRedoButton", &e.clipButtons.redoButton },
            { "clipCloseButton", &e.clipButtons.closeButton }, { "eqGraph", &e.eqGraph }, { "eqBandLamps", &e.eqStrip.lamps() },
            { "stripOnButton", &e.eqStrip.onButton() }, { "eqResetButton", &e.eqStrip.resetButton() },
            { "stripFreq", &e.eqStrip.knob (nolvui::eq::EqStrip::freqKnob) }, { "stripGain", &e.eqStrip.knob (nolvui::eq::EqStrip::gainKnob) },
            { "stripQ", &e.eqStrip.knob (nolvui::eq::EqStrip::qKnob) }, { "stripMode", &e.eqStrip.knob (nolvui::eq::EqStrip::modeKnob) },
        };
        for (const auto& [n, c] : members)
            if (name == n)
                return c;
        if (name.startsWith ("fxSlots"))
            return &e.fxControls.fxSlots[name.getTrailingIntValue()];
        if (name.startsWith ("eqBandButtons"))
            return &e.eqStrip.bandButton (name.getTrailingIntValue());
        if (name.startsWith ("stripCaptions"))
            return &e.eqStrip.caption ((nolvui::eq::EqStrip::Knob) name.getTrailingIntValue());
        return nullptr;
    }

    // The painted backdrop's cache.
    static const juce::Image& backdropCache (Editor& e) { return e.painter.backdropCache; }
};

namespace editortest
{
// The editor's work area stood in by a screen of a given size for the life of the object (the
// screen a test runs on varies: Xvfb's, a developer's, none).
struct ScopedWorkArea
{
    explicit ScopedWorkArea (std::optional<juce::Rectangle<int>> area) : saved (nolvui::editor::workAreaFor())
    {
        nolvui::editor::workAreaFor() = [area] (const juce::Component&) { return area; };
    }
    ~ScopedWorkArea() { nolvui::editor::workAreaFor() = saved; }
    nolvui::editor::WorkAreaSource saved;
};

// An editor on a processor, deleted as hosts delete it (the processor told first).
struct OpenEditor
{
    explicit OpenEditor (nolvprocessor::NolvBassSynthAudioProcessor& p)
        : processor (p), editor (dynamic_cast<Editor*> (p.createEditorIfNeeded()))
    {
        // The engine's own processor (a test host's) has no entry point behind it: build the
        // editor on it directly.
        if (editor == nullptr)
            editor = std::make_unique<Editor> (p);
    }
    ~OpenEditor() { close(); }
    void close()
    {
        if (editor == nullptr)
            return;
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }
    Editor* operator->() const { return editor.get(); }
    Editor& operator*() const { return *editor; }

    nolvprocessor::NolvBassSynthAudioProcessor& processor;
    std::unique_ptr<Editor> editor;
};

// The first component under root (root included) that satisfies the test, depth first.
inline juce::Component* findComponent (juce::Component& root, const std::function<bool (juce::Component&)>& test)
{
    if (test (root))
        return &root;
    for (auto* child : root.getChildren())
        if (auto* found = findComponent (*child, test))
            return found;
    return nullptr;
}

// The slider carrying a parameter ID (EQ strip controls aside), anywhere under the editor.
inline juce::Slider* sliderFor (juce::Component& root, const juce::String& id)
{
    return dynamic_cast<juce::Slider*> (findComponent (root, [&] (juce::Component& c) {
        return dynamic_cast<juce::Slider*> (&c) != nullptr && c.getProperties()[nolvui::props::paramID].toString() == id;
    }));
}

inline juce::Label* captionFor (juce::Component& root, const juce::String& id)
{
    return dynamic_cast<juce::Label*> (findComponent (root, [&] (juce::Component& c) {
        return dynamic_cast<juce::Label*> (&c) != nullptr && c.getProperties()[nolvui::props::captionFor].toString() == id;
    }));
}

inline juce::Button* buttonWithText (juce::Component& root, const juce::String& text)
{
    return dynamic_cast<juce::Button*> (findComponent (root, [&] (juce::Component& c) {
        auto* b = dynamic_cast<juce::Button*> (&c);
        return b != nullptr && b->getButtonText() == text;
    }));
}

inline juce::Image snapshot (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}
} // namespace editortest
