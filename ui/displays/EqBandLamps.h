#pragma once
// A row of eight small lamps, one under each EQ band button, lit in the band's colour while the
// band is switched on. The editor window pushes the switches from its 33 ms poll and sets the
// cell pitch when it lays out the row. Message thread.
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace nolvui::displays
{
class EqBandLamps : public juce::Component
{
public:
    static constexpr int kBands = 8;

    EqBandLamps() = default;

    // Sets one band's switch; repaints when it changed. Bands outside 0..7 are ignored.
    void setBandOn (int band, bool isOn);
    // The lamp colour of a band (the EQ band colours; bands outside 0..7 take the nearest).
    static juce::Colour litColour (int band);
    // The lamp rectangle of a band for a row of the given height.
    juce::Rectangle<float> lampBounds (int band, float height) const;

    bool isBandOn (int band) const noexcept { return band >= 0 && band < kBands && on[(size_t) band]; }
    // The cell pitch the row is laid out with; repaints.
    void setCells (int width, int gap)
    {
        cellWidth = width;
        cellGap = gap;
        repaint();
    }
    int cellWidthNow() const noexcept { return cellWidth; }
    int cellGapNow() const noexcept { return cellGap; }

    void paint (juce::Graphics&) override;

private:
    std::array<bool, kBands> on {};   // band i is switched on
    int cellWidth = 23;               // one band's cell
    int cellGap = 4;                  // between cells
};
} // namespace nolvui::displays
