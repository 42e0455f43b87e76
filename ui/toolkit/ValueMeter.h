#pragma once
// The glowing value arc in a dark groove around an effect knob. Rendered pixel by pixel into two
// pictures (one under the knob, one over its edge) and cached by quantised keys, so a repaint is
// one image copy per layer. Message thread only.
#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

struct MeterCacheProbe;

namespace nolvui
{
enum class MeterLayer
{
    under = 0, // drawn before the knob
    over = 1   // drawn after it: the arc's glow spilling over the knob's edge
};

// The meter colour of a style (an effect unit's look, which its description names): amber, blue,
// orange, mint, red above 3; a negative style is 0.
juce::Colour meterColour (int style);

// The ring of a meter around a knob of diameter D: centre-line radius and width.
struct MeterRing
{
    float radius, width;
};
MeterRing meterRing (float knobDiameter, int style);

void drawValueMeter (juce::Graphics& g, juce::Point<float> centre, float knobDiameter, float startAngle,
                     float endAngle, float value, int style, MeterLayer layer, float intensity);

// The knob's soft shadow on the groove, drawn between the under layer and the knob.
void castOntoMeter (juce::Graphics& g, juce::Point<float> centre, float knobDiameter, int style);

// The rendered meters, keyed by their quantised inputs, least recently used dropped first.
class MeterCache
{
public:
    struct Key
    {
        int style, sizeKey, valueKey, scaleKey, startKey, endKey, intensityKey;
        bool operator== (const Key& o) const noexcept
        {
            return style == o.style && sizeKey == o.sizeKey && valueKey == o.valueKey && scaleKey == o.scaleKey
                   && startKey == o.startKey && endKey == o.endKey && intensityKey == o.intensityKey;
        }
    };

    struct Entry
    {
        Key key;
        juce::Image under, over;
        float size;              // the layers' side in logical pixels
        juce::uint32 lastUse;
    };

    // Pixel memory of both layers beyond which entries are dropped before a new one is added.
    static constexpr juce::int64 kBudgetBytes = 33554432; // 32 MiB

    // The keys for these inputs (halves rounded away from zero).
    static Key keyFor (float knobDiameter, float startAngle, float endAngle, float value, int style,
                       float intensity, float scale);

    // The entry for the key, found (its use raised) or rendered and added. Handed out as a copy:
    // the images share their pixels, and no later eviction can pull them from under the caller.
    Entry lookup (const Key& key, const std::function<Entry()>& render);

private:
    friend struct ::MeterCacheProbe;   // tests read which entries are held

    std::vector<Entry> entries;
    juce::uint32 clock = 0;
};

// The process-wide cache drawValueMeter uses.
MeterCache& meterCache();

// Both layers of one meter, N x N pixels at the physical scale S (ARGB, premultiplied). The value
// and intensity are taken as given (drawValueMeter passes them quantised to 255ths).
struct MeterLayers
{
    juce::Image under, over;
};
MeterLayers renderMeterLayers (int N, float S, float knobDiameter, float startAngle, float endAngle, float value,
                               int style, float intensity);
} // namespace nolvui
