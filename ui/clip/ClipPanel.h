#pragma once
// The piano roll of the processor's clip: toolbar, keyboard column, note grid with scale shading,
// ruler, overview strip and velocity lane with its accent and slide strip.
//
// Message thread only. The panel edits the working clip (the ClipDocument it is given) and
// nothing else of the clip: every change is published to the render thread at once and closed as
// one undo step, either by the commands' edit funnel or by a mouse gesture between mouse-down and
// mouse-up. It polls the play position every 33 ms; it registers no listener and calls no hook of
// the editor's.
//
// The panel owns its parts and routes the component's input to them: the view (ClipPanelView: rows,
// zoom, scroll, layout, hit tests), the commands (ClipPanelCommands: the edit funnel, the clipboard,
// shortcuts and the context menu), the mouse gestures (ClipPanelGestures), the selection they share and
// the toolbar. ClipPanel.cpp holds construction, the toolbar, the poll and the input routing;
// ClipPanelPaint*.cpp the painting.
#include <juce_gui_basics/juce_gui_basics.h>

#include <bitset>

#include "processor/EngineShared.h"
#include "processor/clip/ClipDocument.h"
#include "ui/clip/ClipPanelCommands.h"
#include "ui/clip/ClipPanelGestures.h"
#include "ui/clip/ClipPanelView.h"

struct ClipPanelProbe;

namespace nolvui::clip
{
// The sharp name and octave of a MIDI note: 60 is "C4", 33 "A1", 0 "C-1".
juce::String clipNoteName (int note);

class ClipPanel : public juce::Component,
                  public juce::Timer
{
public:
    using Geom = ClipPanelView::Geom;

    ClipPanel (nolvclip::ClipDocument&, nolvprocessor::EngineShared&);
    ~ClipPanel() override;

    //== Toolbar and poll ===========================================================================
    void resized() override;
    void timerCallback() override;
    void refreshToolbar();   // mirrors the clip settings and the view into the buttons
    void updatePlayhead();   // repaints when the play position moved; turns the page with FOLLOW
    void setBars (int bars) { commands.setBars (bars); }
    void applyGridChoice (int menuItemId);    // the grid menu's result
    void applyScaleChoice (int menuItemId);   // the scale menu's result

    //== The view's layout, hit tests and zoom (ClipPanelView) ===========================================
    Geom geom() const { return view.geom(); }
    int tickAtX (float x) const { return view.tickAtX (x); }
    bool cellAt (juce::Point<float> p, int& tick, int& pitch) const { return view.cellAt (p, tick, pitch); }
    int edgeAt (float x, float y, bool& atStart) const { return view.edgeAt (x, y, atStart); }
    int gridTicks() const { return view.gridTicks(); }
    void clampView() { view.clampView(); }
    void zoomTime (int direction) { view.zoomTime (direction); }
    void zoomRows (int direction) { view.zoomRows (direction); }

    //== Painting (ClipPanelPaint.cpp, ClipPanelPaintLanes.cpp) =====================================
    void paint (juce::Graphics&) override;
    void paintNote (juce::Graphics&, juce::Rectangle<float> r, bool playing, bool selected,
                    const juce::String& name, bool accent);

    //== Commands (ClipPanelCommands) ====================================================================
    // Runs one ClipCommand (see ClipPanelCommands::perform); refused while a mouse gesture is open.
    bool perform (int command, int tick);
    juce::PopupMenu buildMenu (int pasteTick) const { return commands.buildMenu (pasteTick); }
    bool keyPressed (const juce::KeyPress&) override;

    //== Mouse (ClipPanelGestures) =======================================================================
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent& e) override { gestures.mouseDrag (e); }
    void mouseUp (const juce::MouseEvent& e) override { gestures.mouseUp (e); }
    void mouseDoubleClick (const juce::MouseEvent& e) override { gestures.mouseDoubleClick (e); }
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& w) override { gestures.mouseWheelMove (e, w); }
    void mouseMagnify (const juce::MouseEvent& e, float scaleFactor) override { gestures.mouseMagnify (e, scaleFactor); }
    void audition (int note) { gestures.audition (note); }   // sounds one note, ending the one sounding before

    //== Used by the editor window ===================================================================
    // The editor shows the panel as its CLIP page (full) or under the keyboard (compact); the
    // caller lays it out again.
    void setFullPage (bool full) noexcept { view.setFullPage (full); }
    // A clip of another length than last seen is shown whole (the editor's poll).
    void showClipOfLength (int bars);
    void clearSelection() noexcept { selection.reset(); }

private:
    friend struct ::ClipPanelProbe;   // tests set the view and look at the gesture and toolbar

    struct Toolbar
    {
        juce::TextButton octUpButton { "OCT +" }, octDownButton { "OCT -" };
        juce::TextButton gridButton { "GRID 1/16" }, tripletButton { "TRIPLET" };
        juce::TextButton bars1Button { "1 BAR" }, bars2Button { "2" }, bars4Button { "4" };
        juce::TextButton scaleButton { "SCALE OFF" };
        juce::TextButton zoomOutButton { "OUT" }, zoomInButton { "IN" };
        juce::TextButton moreRowsButton { "MORE" }, fewerRowsButton { "FEWER" };
        juce::TextButton followButton { "FOLLOW" }, velButton { "VEL" };
        juce::TextButton noteTrigButton { "NOTE" }, hostTrigButton { "HOST" };
        juce::TextButton restartButton { "RESTART" }, barSyncButton { "BAR" };

        juce::Array<juce::TextButton*> all();
    };

    nolvclip::ClipDocument& document;   // the working clip, its history and view settings
    nolvprocessor::EngineShared& shared;     // the play position shown, the trigger keys set, the audition notes queued
    ClipPanelCommands::Selection selection;   // keyed by note start; the commands and the gestures change it
    ClipPanelView view { document, *this };
    ClipPanelCommands commands { document, view, selection, *this };
    ClipPanelGestures gestures { document, shared, view, commands, selection, *this };
    Toolbar toolbar;

    void showGridMenu();
    void showScaleMenu();
    // The context menu at the mouse: a right-click on an unselected note selects it first.
    void showMenu (const juce::MouseEvent&);

    // Painting pieces.
    void paintBackground (juce::Graphics&);
    void paintKeys (juce::Graphics&, const Geom&);
    void paintRows (juce::Graphics&, const Geom&);
    void paintGrid (juce::Graphics&, const Geom&);
    void paintNotes (juce::Graphics&, const Geom&, const nolvclip::Clip&);
    void paintSlides (juce::Graphics&, const Geom&, const nolvclip::Clip&);
    void paintRuler (juce::Graphics&, const Geom&);
    void paintLane (juce::Graphics&, const Geom&, const nolvclip::Clip&);
    void paintOverview (juce::Graphics&, const Geom&, const nolvclip::Clip&);
    void paintCaptions (juce::Graphics&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClipPanel)
};
} // namespace nolvui::clip
