#pragma once
// The KEYS page's envelope section: the amplifier's A, D, S, R and VEL faders with its envelope
// screen, and the filter's A, D, S, R faders with its own. The faders are set up and bound from the
// editor's control table like every other control (control() hands them out by parameter); this
// class styles them for the panel and places them and the screens. Message thread only.
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

#include "params/ParamIds.h"
#include "processor/EngineShared.h"
#include "processor/StateGeneration.h"
#include "ui/displays/AdsrViewer.h"
#include "ui/toolkit/ControlRef.h"

struct EditorProbe;

namespace nolvui::keys
{
class EnvelopeSection
{
public:
    EnvelopeSection (const nolvprocessor::EngineShared&, juce::AudioProcessorValueTreeState&, const nolvprocessor::StateGeneration&);

    // The fader and caption of one of the section's parameters; nulls for any other parameter.
    nolvui::ControlRef control (nolvparams::ParamId) noexcept;

    // The two screens, added with the editor's other screens (their place in the stacking order).
    void addScreens (juce::Component& editor);
    // The panel's fader look and engraved captions (after the shared set-up has styled them).
    void styleForPanel();
    // The faders and the screens, the screens raised above the faders' neighbours.
    void layOut();
    // The two screens, for the bezels the editor paints around them.
    std::array<juce::Component*, 2> screens() noexcept { return { &ampView, &filterView }; }

private:
    friend struct ::EditorProbe;

    static constexpr int kAmp = 5, kFilter = 4;
    // Amplifier A, D, S, R, VEL, then filter A, D, S, R.
    std::array<juce::Slider, kAmp + kFilter> faders;
    std::array<juce::Label, kAmp + kFilter> captions;
    displays::AdsrViewer ampView, filterView;
};
} // namespace nolvui::keys
