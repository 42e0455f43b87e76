#pragma once
// What the editor paints under its children: the cached backdrop (Backdrop.h) in three bands, the
// title, the section plates with their rules, engraved grooves, the halo inset, bezels around the
// screens and the section headers. Only the backdrop is costly, and it is rendered only when the
// device pixel size changes; every other paint blits it and draws a few plain shapes. Message
// thread, but for the backdrop's first render, which a worker draws while the editor is built.
#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "ui/editor/Backdrop.h"
#include "ui/toolkit/EmbeddedPictures.h"

struct EditorProbe;

namespace nolvui::editor
{
class PanelPainter
{
public:
    // Starts drawing the backdrop for a canvas of that width at the pixel scale the editor is
    // expected to open at.
    PanelPainter (float width, float expectedPixelScale);

    // From now on the plate shows the panel photograph (the embedded bytes; decoded only while
    // the backdrop is rendered, straight to the size it is drawn at).
    void usePhotograph();

    // The canvas of width x height; eqShown: the EQ page's plates, grooves and header; framed: the
    // screens that get a bezel, each with the inset of its picture.
    void paint (juce::Graphics&, float width, float height, bool eqShown,
                std::initializer_list<std::pair<const juce::Component*, float>> framed);

private:
    friend struct ::EditorProbe;   // tests drop the backdrop

    // One section header of the painted panel: its title and where its text starts.
    struct PanelHeader
    {
        const char* title;
        int x, y;
    };
    static const std::vector<PanelHeader>& panelHeaders();

    // The backdrop, drawn on a worker thread while the rest of the editor is built, for the pixel
    // scale the editor is expected to open at; the first paint takes it.
    Ahead backdropAhead;
    // The backdrop at a device pixel scale, rendered again when that changes.
    juce::Image backdropCache;
    // The panel photograph's embedded bytes (empty: the plain plate).
    nolvui::Source panelBackground;

    void paintPlatesAndGrooves (juce::Graphics&, float width, bool eqShown);
    void paintBezels (juce::Graphics&, std::initializer_list<std::pair<const juce::Component*, float>> framed);
};
} // namespace nolvui::editor
