#pragma once
// The about panel's rating plate: its seven rows of text and where the plate, the logo and the
// text sit for a panel size. Pure functions of their inputs, so a size always gives one layout.
#include <juce_graphics/juce_graphics.h>

#include <array>

namespace nolvui::panels
{
inline constexpr int kNumRows = 7;

// Each row's font height as a factor of the text unit, and its extra kerning.
struct RowStyle
{
    float sizeFactor;
    float kerning;
};
inline constexpr std::array<RowStyle, kNumRows> kRowStyles { { { 1.12f, 0.1f }, { 1.0f, 0.05f }, { 1.0f, 0.05f },
                                                               { 0.76f, 0.1f }, { 1.0f, 0.05f }, { 0.76f, 0.1f },
                                                               { 0.76f, 0.1f } } };

// The logo's width over its height when there is no usable logo.
inline constexpr float kDefaultLogoAspect = 1.4f;

// Fills the seven plate rows (fixed texts).
void buildLines (juce::String (&lines)[kNumRows]);

// A row's font at text unit s (its height is the row's factor times s).
juce::Font rowFont (int row, float s);

// The widest row at a text unit of 100, and never less than 1.
float widestRowAtUnit100();

struct PlateLayout
{
    float s;             // text unit: a row's font height over its size factor
    float rowH, block, pad;
    float plateX, plateY, plateW, plateH;
    float textW, logoW;
    float x0, y0;        // the content's top left (the logo's box)
    float textX;         // where every row starts
};

// The text unit is the largest (up to 1.35 % of the height) that leaves room for the logo, the
// gaps and the widest row within 52 % of the width; the plate is centred on x and on 42 % of y.
PlateLayout layoutPlate (float width, float height, float logoAspect, float widestAt100);
} // namespace nolvui::panels
