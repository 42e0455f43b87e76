#pragma once
// The piano roll of the processor's clip: toolbar, keyboard column, note grid with scale shading,
// ruler, overview strip and velocity lane with its accent and slide strip.
//
// Message thread only. The panel edits the working clip (the ClipDocument it is given) and
// nothing else of the clip: every change is published to the render thread at once and closed as
// one undo step, either by the edit funnel `edit` or by a mouse gesture between mouse-down and
// mouse-up. It polls the play position every 33 ms; it registers no listener and calls no hook.
//
// The class is split over several files: ClipPanel.cpp (construction, toolbar, poll),
// ClipPanelView.cpp (geometry, hit tests, zoom), ClipPanelPaint*.cpp (painting),
// ClipPanelCommands.cpp (commands and the edit funnel), ClipPanelMouse*.cpp (mouse gestures) and
// ClipPanelKeys.cpp (shortcuts and the context menu).
#include <juce_gui_basics/juce_gui_basics.h>

#include <bitset>
#include <functional>
#include <optional>

#include "processor/EngineShared.h"
#include "processor/UiNotePush.h"
#include "processor/clip/ClipDocument.h"
#include "processor/clip/ClipSelection.h"

// The sharp name and octave of a MIDI note: 60 is "C4", 33 "A1", 0 "C-1".
juce::String clipNoteName (int note);

class ClipPanel : public juce::Component,
                  public juce::Timer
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

    // A snapshot of the layout, in panel pixels. Painting and every hit test use these mappings,
    // so what is hit is what is drawn.
    struct Geom
    {
        juce::Rectangle<float> grid;    // the note grid: x 212, y 88
        float keysX = 168.0f;           // keyboard column
        float keysW = 40.0f;
        int rows = 23;                  // visible rows and the pitch of the bottom one
        int lowRow = 26;
        double viewStart = 0.0;         // first visible tick (may be fractional)
        int visTicks = 384;             // visible ticks, at least 1
        int clipTicks = 384;            // the clip's length in ticks
        juce::Rectangle<float> ruler;   // (212, 71, gridW, 14)
        juce::Rectangle<float> overview; // (212, 54, gridW, 14)
        juce::Rectangle<float> lane;    // the velocity lane, or all zero when hidden

        // x of tick t, rounded to a whole pixel; tick t occupies [xOf (t), xOf (t + 1)).
        float xOf (double tick) const noexcept;
        // Top of screen row i (0 at the top), rounded; row i spans [yRow (i), yRow (i + 1)).
        float yRow (int i) const noexcept;
        // The tick whose column holds x (the exact inverse of xOf), unclamped.
        int tickAt (float x) const noexcept;
        // The screen row under y, or -1 outside the rows.
        int rowAt (float y) const noexcept;
        // The pitch shown on screen row i.
        int pitchOfRow (int i) const noexcept { return lowRow + rows - 1 - i; }
    };

    ClipPanel (ClipDocument&, EngineShared&);
    ~ClipPanel() override;

    //== Toolbar and poll (ClipPanel.cpp) ===========================================================
    void resized() override;
    void timerCallback() override;
    void refreshToolbar();   // mirrors the clip settings and the view into the buttons
    void updatePlayhead();   // repaints when the play position moved; turns the page with FOLLOW
    void setBars (int bars); // one undo step; a longer clip repeats what it holds
    void applyGridChoice (int menuItemId);    // the grid menu's result
    void applyScaleChoice (int menuItemId);   // the scale menu's result

    //== View geometry and zoom (ClipPanelView.cpp) =================================================
    Geom geom() const;
    Geom geomFor (int ticksOfClip) const;   // the layout for a clip of that length
    int tickAtX (float x) const;   // the tick under x, held inside the grid and the clip
    bool cellFromMouse (const juce::MouseEvent&, int& tick, int& pitch) const;
    bool cellAt (juce::Point<float>, int& tick, int& pitch) const;
    // Start tick of the note whose resize zone is under (x, y), or -1; atStart tells which end.
    int edgeAt (float x, float y, bool& atStart) const;
    int gridTicks() const;         // the grid step in ticks
    void clampView();
    void shiftView (int rowsDelta);
    void zoomTime (int direction);                  // one ladder step, the centre kept
    void zoomTimeAround (double ticks, float anchorX);
    void zoomRows (int direction);                  // one ladder step, the middle row kept
    void zoomRowsAround (int rows, int keptPitch, float anchorFrac);

    //== Painting (ClipPanelPaint.cpp, ClipPanelPaintLanes.cpp) =====================================
    void paint (juce::Graphics&) override;
    void paintNote (juce::Graphics&, juce::Rectangle<float> r, bool playing, bool selected,
                    const juce::String& name, bool accent);

    //== Commands (ClipPanelCommands.cpp) ===========================================================
    // Runs one ClipCommand; tick is used only by PasteHere (pass -1 otherwise). False when the
    // command could not act (nothing changed then).
    bool perform (int command, int tick);
    // The edit funnel: fn changes a copy of the clip and the (pruned) selection and says whether
    // to keep them. A kept result is normalised, handed to the render thread and closed as one
    // undo step. True when the clip changed.
    bool edit (const std::function<bool (nolvclip::Clip&, std::bitset<nolvclip::kMaxTicks>&)>& fn);

    //== Mouse (ClipPanelMouse.cpp, ClipPanelDrag.cpp) ==============================================
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void mouseMagnify (const juce::MouseEvent&, float scaleFactor) override;
    void audition (int note);   // sounds one note, ending the one sounding before
    void drawVelocity (int tickA, int velocityA, int tickB, int velocityB);

    //== Keys and context menu (ClipPanelKeys.cpp) ==================================================
    bool keyPressed (const juce::KeyPress&) override;
    // The context menu; pasteTick is the grid-snapped tick under the mouse, or -1 off the grid
    // (then "Paste Here" is left out). Item ids are ClipCommand values.
    juce::PopupMenu buildMenu (int pasteTick) const;
    void showMenu (const juce::MouseEvent&);

    //== Used by the editor window ===================================================================
    // The editor shows the panel as its CLIP page (full) or under the keyboard (compact); the
    // caller lays it out again.
    void setFullPage (bool full) noexcept { view.fullPage = full; }
    // A clip of another length than last seen is shown whole (the editor's poll).
    void showClipOfLength (int bars);
    void clearSelection() noexcept { selection.reset(); }

private:
    friend struct ClipPanelProbe;   // tests set the view and look at the gesture and toolbar

    // The view: which rows and ticks are shown, and how the panel is laid out.
    struct View
    {
        int lowRow = 26;              // pitch of the bottom row, 0..128 - rows
        int rows = 23;                // visible rows, 8..64
        double viewStart = 0.0;       // first visible tick, 0..clipTicks - visible ticks
        int viewTicks = 384;          // requested visible ticks; read clamped to 48..clipTicks
        bool followPlayhead = true;   // FOLLOW: the view turns the page with the playhead
        int lastPlayTick = -2;        // the clip tick the last poll saw
        int shownBars = 1;            // the bar count last seen; a change shows the whole clip
        bool fullPage = false;        // true while the editor window shows the panel as its CLIP page
        bool laneShown[2] = { false, true };   // velocity lane shown, [0] compact, [1] full page

        bool laneVisible() const noexcept { return laneShown[fullPage ? 1 : 0]; }
    };

    // The mouse gesture in progress, from mouse-down to mouse-up (see the mouse files).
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

    // The panel's own clipboard, not the system's.
    struct PasteBoard
    {
        nolvclip::Clipboard notes;
        bool filled = false;
        int nextTick = 0;             // where the next Paste puts the clipboard
    };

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

    ClipDocument& document;   // the working clip, its history and view settings
    std::optional<ClipDocument::EditSession> editSession;   // the mouse gesture's undo step, while one is open
    EngineShared& shared;     // the play position shown, the trigger keys set, the audition notes queued
    View view;
    Gesture drag;
    std::bitset<nolvclip::kMaxTicks> selection;   // keyed by note start
    PasteBoard board;
    Toolbar toolbar;

    bool laneVisible() const noexcept { return view.laneVisible(); }
    int clipTicks() const noexcept;
    int visibleTicks() const noexcept;   // viewTicks held to 48..clipTicks
    void showGridMenu();
    void showScaleMenu();
    void clampRows();
    void scrollBy (double ticks);
    void showWholeClip();

    // Commands' pieces.
    void fillClipboard (const nolvclip::Clip&, const std::bitset<nolvclip::kMaxTicks>& sel, int grid);
    bool pasteAt (int at);

    // Mouse pieces.
    int noteAtCell (int tick, int pitch) const;   // index of the note under a cell, or -1
    static int noteAtCell (const nolvclip::Clip&, int tick, int pitch);
    void gridMouseDown (const juce::MouseEvent&);
    void laneMouseDown (float x, const Geom&);
    void overviewMouseDown (float x, const Geom&);
    void dragLasso (const juce::MouseEvent&, const Geom&);
    void dragMove (const juce::MouseEvent&, const Geom&, int tick);
    void dragResize (const juce::MouseEvent&, int tick);
    void dragKeys (const juce::MouseEvent&, const Geom&);
    void dragOverview (const juce::MouseEvent&, const Geom&);
    void releaseAudition();
    void beginGesture();
    void closeGesture();   // ends the open gesture's edit session: its undo step, if it made one
    // The working clip := c, normalised and published; false, with nothing stored, when the sound
    // was replaced since the open gesture began.
    bool storeClip (const nolvclip::Clip&);
    // The clip as the open gesture found it (the working clip when none is open).
    nolvclip::Clip clipAtGestureStart() const;
    int laneVelocityAt (float y, const Geom&) const;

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
