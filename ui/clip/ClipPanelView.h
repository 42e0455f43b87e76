#pragma once
// What of the clip the piano roll shows, and where: the visible rows and ticks, FOLLOW, the
// compact or full page and the velocity lane, the layout worked out from them, the mappings
// between ticks, pitches and pixels, the hit tests and the zoom and scroll. Painting and every hit
// test go through the same mappings, so what is hit is what is drawn. Message thread only; it
// reads the clip document (the clip, its length, the grid) and the panel's size, and repaints the
// panel when it moves.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

#include "processor/clip/ClipDocument.h"

struct ClipPanelProbe;

namespace nolvui::clip
{
class ClipPanelView
{
public:
    // A snapshot of the layout, in panel pixels.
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

    // panel: the component the view lays out (its size) and repaints.
    ClipPanelView (const nolvclip::ClipDocument&, juce::Component& panel);

    // Told when the view changed (the toolbar shows what zoom is left), before the panel's repaint.
    std::function<void()> onChange;
    void changed();   // onChange, then a repaint of the panel

    //== Layout and hit tests =======================================================================
    Geom geom() const;
    Geom geomFor (int ticksOfClip) const;   // the layout for a clip of that length
    int tickAtX (float x) const;   // the tick under x, held inside the grid and the clip
    bool cellAt (juce::Point<float>, int& tick, int& pitch) const;
    // Start tick of the note whose resize zone is under (x, y), or -1; atStart tells which end.
    int edgeAt (float x, float y, bool& atStart) const;
    int noteAtCell (int tick, int pitch) const;   // index of the note under a cell, or -1
    static int noteAtCell (const nolvclip::Clip&, int tick, int pitch);
    int gridTicks() const;         // the grid step in ticks
    int clipTicks() const noexcept;
    int visibleTicks() const noexcept;   // the requested span held to 48..clipTicks

    //== What is shown ==============================================================================
    bool fullPage() const noexcept { return view.fullPage; }
    void setFullPage (bool full) noexcept { view.fullPage = full; }
    bool laneVisible() const noexcept { return view.laneVisible(); }
    void toggleLane();   // for the page shown now
    bool follows() const noexcept { return view.followPlayhead; }
    void toggleFollow() noexcept { view.followPlayhead = ! view.followPlayhead; }
    int rows() const noexcept { return view.rows; }
    int requestedTicks() const noexcept { return view.viewTicks; }
    double start() const noexcept { return view.viewStart; }

    //== Zoom and scroll (each repaints the panel) ==================================================
    void clampView();
    void clampRows();
    void shiftView (int rowsDelta);
    void scrollBy (double ticks);
    void showWholeClip();
    void zoomTime (int direction);                  // one ladder step, the centre kept
    void zoomTimeAround (double ticks, float anchorX);
    void zoomRows (int direction);                  // one ladder step, the middle row kept
    void zoomRowsAround (int rows, int keptPitch, float anchorFrac);
    // The ruler's drag: a span of `ticks`, keepTick staying under x.
    void zoomAroundTick (int ticks, double keepTick, float x, const Geom&);
    // The overview's window: first tick and span, held inside the clip.
    void showWindow (double first, int ticks);
    // The overview clicked outside its window: the window jumps to be centred on x (no repaint).
    void centreWindowAt (float x, const Geom&);

    //== The poll ===================================================================================
    // A clip of another length than last seen is shown whole; false when the length is the one seen.
    bool showClipOfLength (int bars);
    // Notes the play position; with mayTurn (FOLLOW aside), a playhead off the page turns to the
    // page that holds it. False when the position is the one the last poll saw.
    bool trackPlayhead (int tick, bool mayTurn);

private:
    friend struct ::ClipPanelProbe;   // tests set the view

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

    const nolvclip::ClipDocument& document;
    juce::Component& panel;
    View view;
};
} // namespace nolvui::clip
