// The EQ page's band strip and the three overlays (preset browser, bassline browser, about panel):
// added hidden, opened from the preset display, the bassline name and the main menu, closed by
// their own keys. Message thread.
#include "ui/editor/PluginEditor.h"

using Editor = NolvBassSynthAudioProcessorEditor;

void Editor::setupEqStrip()
{
    addChildComponent (eqStrip);
    // The strip's knobs carry "paramID": the right-click parameter menu works on them too.
    for (auto* k : eqStrip.knobs())
        k->addMouseListener (this, false);
}

void Editor::installOverlayHooks()
{
    addChildComponent (presetBrowser);
    addChildComponent (clipBrowser);
    addChildComponent (aboutPanel);

    auto open = [this] (juce::Component& overlay)
    {
        overlay.setBounds (getLocalBounds());
        overlay.setVisible (true);
        overlay.toFront (true);
    };

    header.onBrowse = [this, open]
    {
        // A search left from the last visit is cleared: the browser opens on its category.
        presetBrowser.forgetSearch();
        presetBrowser.refresh();
        open (presetBrowser);
    };
    presetBrowser.onLoaded = [this]
    {
        header.showPreset();
        repaint();
    };
    presetBrowser.onClose = [this] { presetBrowser.setVisible (false); };

    clipKeys.onBrowse = [this, open]
    {
        // The bassline browser keeps its search text between visits.
        clipBrowser.applyFilter();
        open (clipBrowser);
        clipBrowser.resized();
    };
    clipBrowser.onPicked = [this]
    {
        clipPanel.clearSelection();
        clipPanel.repaint();
        refreshClipControls();
        clipPanel.repaint();
    };
    clipBrowser.onClose = [this] { clipBrowser.setVisible (false); };

    aboutPanel.onClose = [this] { aboutPanel.setVisible (false); };
}
