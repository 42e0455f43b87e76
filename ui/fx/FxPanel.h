#pragma once
// The FX page's backdrop and the faceplate geometry every part of the page shares.
//
// The panel paints the chain column on the left and the photographed faceplate of the shown
// unit on the right (shadow, display recess with its screws, caption band, group captions). The
// static functions are the faceplate geometry: the page's layout, the painting and the knobs'
// hit test all compute it from the same face rectangle, so pictures, components and clickable
// areas line up. Message thread only, but for the worker that decodes the pictures and builds the
// shadows ahead of need (owned here, joined before the panel goes).
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

#include "processor/fx/FxOrder.h"
#include "ui/fx/FaceShadows.h"

namespace nolvui
{
class AheadWorker;
} // namespace nolvui

struct FxPanelProbe;

namespace nolvui::fx
{
// The geometry of a unit's faceplate picture (its description's plate); a number that is no
// unit's gives the nearest unit's.
const nolvfx::FxPlate& faceOf (int unit);

class FxPanel : public juce::Component, private juce::Timer, private juce::AsyncUpdater
{
public:
    // One knob of a unit's control row.
    struct Placed
    {
        juce::Rectangle<float> box;    // the knob's face box
        juce::Rectangle<float> label;  // its caption box
        float size = 0;                // knob size: K, or 1.5 K for the main knob
        float axisOffset = 0;          // from the top of box grown by pad down to the rotation axis
        int pad = 0;                   // margin around box for the knob's ring, ticks and value arc
        bool main = false;
    };

    struct Placement
    {
        struct Group
        {
            juce::Rectangle<float> area;  // the caption strip under the group's columns
            const char* name = "";
        };

        std::vector<Placed> placed;           // one per knob column, in row order
        juce::Rectangle<float> switchArea1;   // the first switch column (the delay's SYNC); empty if none
        juce::Rectangle<float> switchArea2;   // the second (the delay's PING-PONG)
        float lampDiameter = 52;              // of the switches' lamps
        float lampAxisY = 0;                  // y of the switches' lamp centres (the knob axis line)
        float captionHeight = 0;              // knob caption text height
        float captionBoxHeight = 0;           // knob caption box height
        std::vector<Group> groups;            // one per control group
        float groupCaptionSize = 0;           // group caption text height
        float knobSize = 0;                   // K; a main knob is 1.5 K
    };

    FxPanel();
    ~FxPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    std::function<void()> onClose;

    // The unit whose faceplate is painted (the paint clamps it to a unit); repaints only on a change.
    void showUnit (int unit)
    {
        if (unit == shownUnit)
            return;
        shownUnit = unit;
        repaint();
    }

    //== Faceplate geometry (pure; a number that is no unit's is taken as the nearest unit) ======
    // The face of a unit on a panel of the given size: the largest rectangle with the picture's
    // aspect ratio centred in the area right of the chain column (the area itself without one).
    static juce::Rectangle<float> faceRect (float panelWidth, float panelHeight, int unit);
    // The unit's live display on that face, in whole pixels; empty when the face is too short.
    static juce::Rectangle<float> displayRect (juce::Rectangle<float> face, int unit);
    // The square in the plate's top right corner kept free of the display for the on/off lamp.
    static juce::Rectangle<float> lampSquare (juce::Rectangle<float> face, int unit);
    // The area of the plate below the display band where the control row goes.
    static juce::Rectangle<float> knobArea (juce::Rectangle<float> face, int unit);
    static Placement place (juce::Rectangle<float> face, int unit);
    static Placement placeIn (juce::Rectangle<float> area, int unit);
    // The maker's mark printed on the plate, which knobs must not cover.
    static juce::Rectangle<float> makerMark (juce::Rectangle<float> face, int unit);
    static juce::Font groupFont (int unit, float height);
    static const char* unitTitle (int unit);
    static const char* effectType (int unit);
    static const char* groupName (int unit, int group);
    static float screwSlotAngle (int unit, int screw);

    // The chain rows' geometry on a panel of height H: row height, pitch and row i's top.
    static float chainRowHeight (float panelHeight);
    static float chainRowPitch (float panelHeight);

    // How many times the paint built a faceplate shadow (a costly blur; tests watch it).
    int shadowBuilds() const noexcept { return shadowBuildCount; }

    // Decoding ahead. Once the panel's window has been on screen for kSettleMs, a worker decodes
    // the shown unit's pictures and builds its shadow, so the FX tab's first click finds them;
    // once the page is made visible, a worker does the same for every unit, shown unit first, so
    // a click on a chain row finds them too (a paint that comes first waits only for the decode
    // under way). Started by the panel itself; tests may call these.
    static constexpr int kSettleMs = 600;
    void prepareShownUnitAhead();
    void prepareEveryUnitAhead();
    // Blocks until the workers started so far are done; tests and measurements only.
    void waitForWorkAhead();

private:
    friend struct ::FxPanelProbe;   // tests read the unit the page gave

    void timerCallback() override;
    void visibilityChanged() override;
    void handleAsyncUpdate() override;
    std::vector<std::function<void()>> stepsFor (int unit);
    void paintChainColumn (juce::Graphics&, float W, float H);
    void paintFace (juce::Graphics&, juce::Rectangle<float> face, int u);
    void paintRecess (juce::Graphics&, juce::Rectangle<float> d, int u);
    void paintCaptions (juce::Graphics&, juce::Rectangle<float> face, int u);

    int shownUnit = 0;                // the unit whose faceplate is painted
    juce::TextButton closeButton { "CLOSE" };
    FaceShadows shadows;              // every unit's, for the size last painted or prepared
    juce::Image shadowImage;          // the shown unit's, ready to draw
    int shadowUnit = -1;
    int shadowBounds[4] {};
    int shadowBuildCount = 0;
    juce::uint32 onScreenSince = 0;   // ms counter when a window was first seen; 0 none yet
    // Declared last: destroyed (stopped and joined) before the shadows they fill.
    std::unique_ptr<AheadWorker> shownUnitAhead, everyUnitAhead;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxPanel)
};

// One screw head centred at (x, y) with its slot from (x - dx, y - dy) to (x + dx, y + dy).
void nolvDrawScrew (juce::Graphics& g, float x, float y, float dx, float dy);
} // namespace nolvui::fx
