#pragma once
// The instrument panel's oscilloscope: the newest 900 samples of the output (the mono sum the
// render thread writes into the scope ring), triggered on the first rising zero crossing among
// the first 225 so a held note stands still, drawn as a glowing trace on a phosphor screen.
// No controls. Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

#include "processor/EngineShared.h"
#include "ui/toolkit/CrtFace.h"

struct ScopeDisplayProbe;

namespace nolvui::displays
{
class ScopeDisplay : public juce::Component,
                     public juce::Timer
{
public:
    static constexpr int kViewSize = 900;
    static constexpr int kTriggerSearch = 224;   // the last index a rising crossing may sit at
    using View = std::array<float, kViewSize>;

    explicit ScopeDisplay (const nolvprocessor::EngineShared& shared);
    ~ScopeDisplay() override;

    void paint (juce::Graphics&) override;
    // Every 33 ms: copies the newest 900 samples of the ring and repaints when they changed.
    void timerCallback() override;

    // The first k in 1..224 with view[k - 1] < 0 <= view[k]; 0 when there is none.
    static int triggerIndex (const View&);
    // The trace for a component of width x height: view[t] .. view[899] across the screen.
    static juce::Path tracePath (const View&, float width, float height);

private:
    friend struct ::ScopeDisplayProbe;   // tests read the copied samples

    CrtFace crt;
    const nolvprocessor::EngineShared& shared;   // the scope ring the render thread writes
    View view {};   // oldest first; view[899] the newest

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScopeDisplay)
};
} // namespace nolvui::displays
