#pragma once
// The piano roll's mouse: the gesture a press starts (drawing, the rubber band, moving, resizing,
// painting velocities, the keyboard column's audition, zooming by the ruler and the keyboard,
// dragging the overview), the drags within it and its release, double-clicks, the wheel and the
// pinch, and the cursor each place shows. A gesture that can change notes is one undo step: the
// press opens an edit session on the clip document, drags set the clip through it, the release
// closes it. Notes sounded for audition go onto the render thread's note queue. Message thread
// only. The selection is the panel's; gestures read and change it.
#include <juce_gui_basics/juce_gui_basics.h>

#include <bitset>
#include <optional>

#include "processor/EngineShared.h"
#include "processor/UiNotePush.h"
#include "processor/clip/ClipDocument.h"
#include "ui/clip/ClipPanelCommands.h"
#include "ui/clip/ClipPanelView.h"

struct ClipPanelProbe;

namespace nolvui::clip
{
class ClipPanelGestures
{
public:
    // The mouse gesture in progress.
    enum DragMode
    {
        None = 0,
        Draw,            // a note was just drawn at mouse-down; moving 4 px turns it into Lasso
        Lasso,           // rubber band
        Move,            // move (or, with Alt, copy) the selection
        ResizeEnd,       // move the end of every selected note
        ResizeStart,     // move the start of every selected note
        KeyAudition,     // dragging over the keyboard column
        VelocityPaint,   // painting the velocity lane
        RulerZoom,       // ruler: sideways scrolls, up and down zoom
        RowZoom,         // a sideways keyboard drag: zooms the rows
        OverviewPan,     // moves the overview's window
        OverviewStart,   // moves the window's start
        OverviewEnd      // moves the window's end
    };

    using Selection = ClipPanelCommands::Selection;

    // panel: repainted as gestures go.
    ClipPanelGestures (nolvclip::ClipDocument&, nolvprocessor::EngineShared&, ClipPanelView&, ClipPanelCommands&, Selection&, juce::Component& panel);

    // A press with the pop-up button ends any gesture and starts none (the panel shows its menu).
    void mouseDown (const juce::MouseEvent&);
    void mouseDrag (const juce::MouseEvent&);
    void mouseUp (const juce::MouseEvent&);
    void mouseDoubleClick (const juce::MouseEvent&);
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&);
    void mouseMagnify (const juce::MouseEvent&, float scaleFactor);
    juce::MouseCursor::StandardCursorType cursorAt (const juce::MouseEvent&) const;

    void audition (int note);   // sounds one note, ending the one sounding before
    void releaseAudition();

    // What painting shows of the gesture.
    DragMode mode() const noexcept { return drag.mode; }
    int auditionNote() const noexcept { return drag.auditionNote; }
    juce::Rectangle<float> lassoArea() const noexcept { return drag.lassoRect; }
    // An undo step is open: the panel refuses commands meanwhile.
    bool active() const noexcept { return drag.gestureActive; }

private:
    friend struct ::ClipPanelProbe;   // tests set and look at the gesture

    // The mouse gesture in progress, from mouse-down to mouse-up.
    struct Gesture
    {
        DragMode mode = None;
        std::bitset<nolvclip::kMaxTicks> downSelection;   // the selection at mouse-down
        int anchorStart = -1;         // the note grabbed at mouse-down: start, end, pitch
        int anchorEnd = 0;
        int anchorPitch = 0;
        int anchorTick = 0;           // tick under the mouse at mouse-down
        juce::Point<float> downPos;
        bool dragCopy = false;        // Alt at mouse-down: a move copies
        bool dragAdd = false;         // Shift at mouse-down: add to the selection
        bool pendingSingleSelect = false;
        bool gestureActive = false;   // an undo step is open; commands are refused meanwhile
        juce::Rectangle<float> lassoRect;
        // Zoom anchors of the ruler and keyboard drags.
        int zoomDragTicks = 384;
        int zoomDragRows = 23;
        int zoomDragPitch = 0;
        double zoomDragTick = 0.0;
        float zoomDragFrac = 0.0f;
        bool keyDragMoved = false;
        int velDragTick = -1;         // the velocity lane's last painted point
        int velDragValue = 0;
        double overviewDownStart = 0.0;   // the overview's window at mouse-down
        double overviewDownEnd = 0.0;
        int auditionNote = -1;        // the note sounding for audition, -1 none
    };

    using Geom = ClipPanelView::Geom;

    nolvclip::ClipDocument& document;   // the working clip and its history
    nolvprocessor::EngineShared& shared;     // the audition notes queued
    ClipPanelView& view;
    ClipPanelCommands& commands;
    Selection& selection;
    juce::Component& panel;
    std::optional<nolvclip::ClipDocument::EditSession> editSession;   // the gesture's undo step, while one is open
    Gesture drag;

    void gridMouseDown (const juce::MouseEvent&);
    void laneMouseDown (float x, const Geom&);
    void overviewMouseDown (float x, const Geom&);
    void dragLasso (const juce::MouseEvent&, const Geom&);
    void dragMove (const juce::MouseEvent&, const Geom&, int tick);
    void dragResize (const juce::MouseEvent&, int tick);
    void dragKeys (const juce::MouseEvent&, const Geom&);
    void dragOverview (const juce::MouseEvent&, const Geom&);
    void drawVelocity (int tickA, int velocityA, int tickB, int velocityB);
    int laneVelocityAt (float y, const Geom&) const;
    void beginGesture();
    void closeGesture();   // ends the open gesture's edit session: its undo step, if it made one
    // The working clip := c, normalised and published; false, with nothing stored, when the sound
    // was replaced since the open gesture began.
    bool storeClip (const nolvclip::Clip&);
    // The clip as the open gesture found it (the working clip when none is open).
    nolvclip::Clip clipAtGestureStart() const;
};
} // namespace nolvui::clip
