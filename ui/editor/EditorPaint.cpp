// The window's backdrop: wood around the panel picture, rendered once per size and reused. A plain
// version of the painted panel, enough to show every control on its ground.
#include "ui/editor/PluginEditor.h"
#include "ui/toolkit/Palette.h"

using Editor = NolvBassSynthAudioProcessorEditor;

void Editor::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    // Size is the only key here, so a panelBackground set after the first paint stays unseen until
    // the cache is rebuilt.
    if (backdropCache.getWidth() != W || backdropCache.getHeight() != H)
    {
        // At least one pixel each way, since a JUCE image needs a positive size.
        backdropCache = juce::Image (juce::Image::ARGB, juce::jmax (1, W), juce::jmax (1, H), true);
        juce::Graphics b (backdropCache);
        b.setGradientFill (juce::ColourGradient::vertical (kWoodHi, 0.0f, kWoodLo, (float) H));
        b.fillAll();
        const juce::Rectangle<float> plate (24.0f, 22.0f, (float) W - 48.0f, (float) H - 44.0f);
        b.saveState();
        b.reduceClipRegion (plate.toNearestInt());
        if (panelBackground.isValid())
        {
            // The larger ratio makes the picture cover the plate without distortion. On the 1080 x
            // 904 canvas the plate is 1032 x 860, so a 2000 x 1000 picture gets k = 0.86, is drawn
            // 1720 x 860, and the clip cuts 344 pixels from each side.
            const auto k = juce::jmax (plate.getWidth() / (float) panelBackground.getWidth(),
                                       plate.getHeight() / (float) panelBackground.getHeight());
            const auto drawn = juce::Rectangle<float> ((float) panelBackground.getWidth() * k,
                                                       (float) panelBackground.getHeight() * k)
                                   .withCentre (plate.getCentre());
            b.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            b.drawImage (panelBackground, drawn);
        }
        else
        {
            // Alpha 0xf0 is about 94 %, so a little of the wood gradient shows through.
            b.setColour (kSurface.withAlpha ((juce::uint8) 0xf0));
            b.fillRect (plate);
        }
        // The clip goes before the outline, whose 1.5 pixel stroke reaches a quarter pixel outside
        // the plate.
        b.restoreState();
        b.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x99));
        b.drawRoundedRectangle (plate.reduced (0.5f), 5.0f, 1.5f);
    }
    g.drawImageAt (backdropCache, 0, 0);
}
