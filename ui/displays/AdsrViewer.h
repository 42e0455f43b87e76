#pragma once
// The envelope editor: one of the voice's two envelopes (amplitude or filter) on a small phosphor
// screen, with four draggable handles, curves bent by ctrl-, alt- or right-dragging, and a dot that
// follows the stage and level the render thread publishes. It reads and writes its seven
// parameters through the value-tree state (no attachment). Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "params/ParamIds.h"
#include "processor/EngineShared.h"
#include "processor/StateGeneration.h"
#include "ui/toolkit/CrtFace.h"

struct AdsrViewerProbe;

namespace nolvui::displays
{
class AdsrViewer : public juce::Component,
                   public juce::Timer
{
public:
    AdsrViewer (const nolvprocessor::EngineShared& shared, juce::AudioProcessorValueTreeState& apvts, const nolvprocessor::StateGeneration& generation,
                bool filterEnvelope);
    ~AdsrViewer() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    // Every 33 ms: copies the seven parameters and repaints when anything the picture shows
    // (settings, published stage and level, the hover hint) moved since the last repaint.
    void timerCallback() override;

    // Where everything sits for a component of width x height and the given times (seconds) and
    // sustain level; painting and the mouse share it. Pixels, component coordinates.
    struct Geometry
    {
        juce::Rectangle<float> screen;   // (4, 4, sw, sh)
        float baseline = 0;              // yb: level 0
        float usedWidth = 0;             // U: the width the stages share (0 or less on a tiny screen)
        float xA = 0, xD = 0, xS = 0, xR = 0;   // peak, end of decay, end of sustain, end of release
        float yS = 0;                    // sustain level
        juce::Point<float> handle (int index) const;   // 0 peak .. 3 release end
    };
    static constexpr float kLeft = 12.0f, kTop = 12.0f;   // the curve's left edge and full level
    static Geometry geometryFor (float width, float height, float attack, float decay, float sustain, float release);
    Geometry geometry() const;

    // The curve law: how far along a stage's level change the curve is at time fraction t.
    static float curveLaw (float t, float curve);
    // Appends a stage from the path's current point `from` to `to` as 24 straight segments.
    static void addCurve (juce::Path& path, juce::Point<float> from, juce::Point<float> to, float curve);
    // The curve from the baseline through the four stages; releaseApart starts the release as a
    // sub-path of its own (same picture when stroked with rounded ends).
    juce::Path envelopePath (const Geometry&, bool releaseApart = false) const;
    // Where the stage dot sits for a published stage and level; none while idle.
    static std::optional<juce::Point<float>> stageDot (const Geometry&, int stage, float level, float sustain);

    // "DRAG · <key>=CURVE", naming the key held for bending that reaches the editor here: Ctrl on
    // Linux, whose window managers take Alt+drag to move the window; Alt elsewhere.
    static const juce::String& hintText();

private:
    friend struct ::AdsrViewerProbe;   // tests read the copied settings, the drag and the glass

    const nolvprocessor::EngineShared& shared;                    // what the render thread publishes
    juce::AudioProcessorValueTreeState& apvts;     // the parameters it shows (and sets)
    const nolvprocessor::StateGeneration& generation;             // whole-sound replacements (a host's restore)
    const bool filterEnvelope;
    CrtFace crt;

    float attack = 0, decay = 0, sustain = 0, release = 0;   // seconds, seconds, 0..1, seconds
    float attackCurve = 0, decayCurve = 0, releaseCurve = 0; // -1..1
    int dragHandle = -1;      // -1 none, 0 peak, 1 decay point, 2 sustain end, 3 release end
    int curveTarget = -1;     // -1 none, 0 attack, 1 decay, 2 release
    float curveAtPress = 0;   // the bent curve's value when the mouse went down
    std::uint64_t curveFrom = 0;   // the state generation then: once it moves, the bend writes nothing more
    float pressY = 0;

    enum Role { attackTime, decayTime, sustainLevel, releaseTime, attackShape, decayShape, releaseShape };
    nolvparams::ParamId idFor (Role) const;
    bool hintShows() const;
    void write (Role, float normalised);
    // Every drag is one change gesture per parameter it may touch, so hosts record automation
    // and undo as one step; a gesture left open (a lost mouse-up) is closed before the next one.
    void beginGestures (std::initializer_list<Role>);
    void endGestures();

    std::vector<juce::RangedAudioParameter*> gestureParams;

    // What the last repaint showed: an envelope at rest with untouched settings costs no painting.
    struct Shown
    {
        float values[9];   // the seven parameters, the published level and stage
        bool hint;
        bool operator== (const Shown&) const;
    };
    std::optional<Shown> shown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdsrViewer)
};
} // namespace nolvui::displays
