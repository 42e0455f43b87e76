#pragma once
// The tests' way into the toolkit's caches, which keep their state private: one probe per class,
// by the class's own names.
#include "ui/toolkit/CrtFace.h"
#include "ui/toolkit/EnumTag.h"
#include "ui/toolkit/FxArt.h"
#include "ui/toolkit/PresetWindow.h"
#include "ui/toolkit/ValueMeter.h"

#include <vector>

// The glass's cached picture and what it was rendered for.
struct CrtFaceProbe
{
    const nolvui::CrtFace& c;

    const juce::Image& picture() const { return c.cache; }
    int width() const { return c.cacheW; }    // physical pixels
    int height() const { return c.cacheH; }
    juce::uint32 key() const { return c.cacheKey; }
};

// The knob pictures already turned to an angle.
struct FxArtProbe
{
    static const std::vector<nolvui::FxArt::Frame>& frames() { return nolvui::FxArt::get().frames; }
};

// The meter pictures held, oldest use first in insertion order.
struct MeterCacheProbe
{
    static const std::vector<nolvui::MeterCache::Entry>& entries (const nolvui::MeterCache& cache) { return cache.entries; }
};

struct PresetWindowProbe
{
    static const nolvui::CrtFace& glass (const nolvui::PresetWindow& w) { return w.crt; }
};

struct EnumTagProbe
{
    static float pillWidth (const nolvui::EnumTag& t) { return t.pillWidth; }   // from the last paint
};
