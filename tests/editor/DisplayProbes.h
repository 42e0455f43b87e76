#pragma once
// The tests' way to read the editor's screens, which keep their state private: one probe per
// class, by the class's own names. Tests set what a screen shows through its own face (the values
// the editor's poll pushes, the render thread's ring a tick copies).
#include "ui/displays/AdsrViewer.h"
#include "ui/displays/Eq8Display.h"
#include "ui/displays/HaloDisplay.h"
#include "ui/displays/HaloRing.h"
#include "ui/displays/ScopeDisplay.h"

// The settings the envelope editor copied on its last tick, the drag in progress and its glass.
struct AdsrViewerProbe
{
    const nolvui::displays::AdsrViewer& v;

    float attack() const { return v.attack; }     // seconds
    float sustain() const { return v.sustain; }   // 0..1
    int dragHandle() const { return v.dragHandle; }
    int curveTarget() const { return v.curveTarget; }
    const nolvui::CrtFace& crt() const { return v.crt; }
};

struct Eq8DisplayProbe
{
    // The analyser's smoothed level per bin, dB.
    static const std::vector<float>& spectrum (const nolvui::displays::Eq8Display& d) { return d.spectrum; }
    static int dragBand (const nolvui::displays::Eq8Display& d) { return d.dragBand; }   // -1: no drag
};

// The halo picture's clock and note, and what its last repainting poll took.
struct HaloDisplayProbe
{
    const nolvui::displays::HaloDisplay& d;

    double animTime() const { return d.animTime; }   // seconds
    float noteFreq() const { return d.noteFreq; }    // Hz
    float lastLevel() const { return d.lastLevel; }
    float lastTone() const { return d.lastTone; }
    float lastFreq() const { return d.lastFreq; }    // Hz
    juce::Rectangle<float> inset() const { return d.insetArea; }
};

// What the glow ring's last repainting tick took.
struct HaloRingProbe
{
    const nolvui::displays::HaloRing& r;

    float lastAmount() const { return r.lastAmount; }   // knob proportion
    float lastLevel() const { return r.lastLevel; }
    int lastOn() const { return r.lastOn; }
};

struct ScopeDisplayProbe
{
    // The samples the scope shows, oldest first, as its last tick copied them.
    static const nolvui::displays::ScopeDisplay::View& view (const nolvui::displays::ScopeDisplay& s) { return s.view; }
};
