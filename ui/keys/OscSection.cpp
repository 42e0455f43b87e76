// The oscillator section's panel look, SUB button and places on the canvas.
#include "ui/keys/OscSection.h"

#include "ui/toolkit/ParamAccess.h"
#include "ui/toolkit/PropertyNames.h"

namespace nolvui::keys
{
using P = nolvparams::ParamId;

namespace
{
// Keeps eighteen knobs and captions in arrays and finds them by their position in this table, so
// an entry's index is the only tie between a parameter and its slider. Styling and placing both go
// through that lookup, so moving an entry moves the parameter to another slider without touching
// the layout. The SUB button stands outside the arrays and gets a link of its own, stored in the
// caller's list.
constexpr P kKnobParams[] = { P::osc1Wave, P::octave, P::coarse1, P::detune1, P::pulseWidth, P::level1,
                              P::osc2Wave, P::octave2, P::coarse, P::detune, P::pulseWidth2, P::level2,
                              P::sub, P::subOct, P::subWave, P::noise, P::unisonVoices, P::unisonDetune };
} // namespace

OscSection::OscSection (juce::AudioProcessorValueTreeState& state) : apvts (state) {}

nolvui::ControlRef OscSection::control (nolvparams::ParamId param) noexcept
{
    // P::sub is entry 12, for example, and so gets knobs[12]. The loop is bounded by the knobs and
    // not by the table, so a table shorter than kNumKnobs would be read past its end.
    for (size_t i = 0; i < knobs.size(); ++i)
        if (kKnobParams[i] == param)
            return { &knobs[i], &captions[i] };
    return {};
}

// JUCE measures rotary angles clockwise from the top, with 2 pi at the top again. The two angles
// average 6.283, which is 2 pi, and lie 3.49 radians apart, about 199.96 degrees. The final true
// stops a drag at the ends.
void OscSection::styleForPanel()
{
    // The wave selectors sweep just under 200 degrees centred on the top.
    for (auto param : { P::osc1Wave, P::osc2Wave })
        control (param).slider->setRotaryParameters (4.5381856f, 8.0281858f, true);
}

void OscSection::addSubButton (juce::Component& editor, std::vector<std::unique_ptr<nolvui::ButtonLink>>& links)
{
    subOnButton.getProperties().set (props::panelButton, true);
    subOnButton.setClickingTogglesState (true);
    subOnButton.setButtonText ("SUB");
    subOnButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff340c0c));
    subOnButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff2ad07c));
    subOnButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffff2840));
    subOnButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xff081008));
    editor.addAndMakeVisible (subOnButton);
    links.push_back (nolvui::linkButton (apvts, nolvui::paramText (P::subOn), subOnButton));
}

void OscSection::layOut()
{
    // The pointers are used unchecked, so place may be given only parameters listed in
    // kKnobParams.
    auto place = [this] (P param, juce::Rectangle<int> knob, juce::Rectangle<int> caption) {
        const auto ref = control (param);
        ref.slider->setBounds (knob);
        ref.caption->setBounds (caption);
    };

    // The two oscillators' rows, column by column.
    struct Column
    {
        P row1, row2;
        int x, size, captionX;
    };
    // The numbering in the names is uneven: coarse1 and detune1 belong to the first row, coarse
    // and detune to the second, yet plain octave is in the first.
    for (const auto& c : { Column { P::osc1Wave, P::osc2Wave, 40, 44, 24 }, Column { P::octave, P::octave2, 100, 36, 80 },
                           Column { P::coarse1, P::coarse, 152, 44, 136 }, Column { P::detune1, P::detune, 208, 44, 192 },
                           Column { P::pulseWidth, P::pulseWidth2, 264, 44, 248 }, Column { P::level1, P::level2, 320, 44, 304 } })
    {
        // Centres the smaller knobs on the row: 98 + 4 + 18 and 98 + 22 both give 120.
        const int inset = c.size == 36 ? 4 : 0;
        place (c.row1, { c.x, 98 + inset, c.size, c.size }, { c.captionX, 143, 76, 14 });
        place (c.row2, { c.x, 172 + inset, c.size, c.size }, { c.captionX, 217, 76, 14 });
    }

    // The common section; SUB WV sits a little higher than its caption row suggests.
    place (P::unisonVoices, { 824, 94, 52, 52 }, { 812, 143, 76, 14 });
    place (P::sub, { 920, 94, 52, 52 }, { 908, 143, 76, 14 });
    place (P::unisonDetune, { 824, 168, 52, 52 }, { 812, 217, 76, 14 });
    place (P::noise, { 920, 168, 52, 52 }, { 908, 217, 76, 14 });
    place (P::subOct, { 758, 102, 36, 36 }, { 738, 143, 76, 14 });
    place (P::subWave, { 758, 167, 36, 36 }, { 738, 217, 76, 14 });
    // Starts 4 pixels right of the SUB knob's edge at 972, on its centre line y = 120.
    subOnButton.setBounds (976, 112, 42, 16);
}
} // namespace nolvui::keys
