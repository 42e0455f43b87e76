#include "ui/panels/AboutPlate.h"

#include <cmath>

#include "ui/toolkit/Fonts.h"

namespace nolvui::panels
{
void buildLines (juce::String (&lines)[kNumRows])
{
    const auto utf8 = [] (const char* s) { return juce::String (juce::CharPointer_UTF8 (s)); };
    // " \xc2\xb7 " is a middle dot between spaces; \xc2\xba the ordinal o of "No.".
    lines[0] = utf8 ("NOLV BASS \xc2\xb7 ANALOG-STYLE BASS SYNTHESIZER");
    lines[1] = utf8 ("DESIGNED AND BUILT BY TOLM \xc2\xb7 MADE WITH JUCE");
    lines[2] = utf8 ("MODEL QVR-01 \xc2\xb7 SERIAL N\xc2\xba 2026-0007 \xc2\xb7 FIRMWARE V1.1.0");
    lines[3] = utf8 ("BUILD 57c1fc4 \xc2\xb7 2026-11-12 20:33");
    lines[4] = utf8 ("FREE SOFTWARE UNDER GPL-3.0-OR-LATER \xc2\xb7 NO USER-SERVICEABLE PARTS INSIDE");
    // The notices sit at this path in every format's folder: inside the VST3 and LV2 bundles and
    // beside the Standalone's program.
    lines[5] = utf8 ("THIRD-PARTY NOTICES \xc2\xb7 CONTENTS/RESOURCES/THIRD-PARTY-NOTICES.TXT");
    lines[6] = utf8 ("VST IS A REGISTERED TRADEMARK OF STEINBERG MEDIA TECHNOLOGIES GMBH.");
}

juce::Font rowFont (int row, float s)
{
    const auto& style = kRowStyles[(size_t) row];
    return nolvFont (style.sizeFactor * s, true).withExtraKerningFactor (style.kerning);
}

float widestRowAtUnit100()
{
    juce::String lines[kNumRows];
    buildLines (lines);
    float widest = 1.0f;
    for (int k = 0; k < kNumRows; ++k)
        widest = juce::jmax (widest, rowFont (k, 100.0f).getStringWidthFloat (lines[k]));
    return widest;
}

PlateLayout layoutPlate (float width, float height, float logoAspect, float widestAt100)
{
    PlateLayout p {};
    p.plateW = 0.52f * width;
    const float sMax = 0.0135f * height;
    const auto blockAt = [] (float s) { return 7.0f * 1.3f * 0.72f * s; };

    // The unit that fits: the width left for text shrinks as the unit (and so the logo and the
    // padding) grows, so iterate from the largest unit towards the fixed point.
    const auto fit = [&] (float s)
    {
        const float block = blockAt (s);
        const float textRoom = p.plateW - 3.15f * (0.14f * block) - logoAspect * block;
        return juce::jmin (sMax, juce::jmax (1.0f, textRoom) * 100.0f / widestAt100);
    };
    float s = sMax;
    for (int i = 0; i < 12; ++i)
    {
        const float next = fit (s);
        const bool settled = std::abs (next - s) < 0.01f;
        s = next;
        if (settled)
            break;
    }

    p.s = s;
    p.rowH = 1.3f * 0.72f * s;
    p.block = 7.0f * p.rowH;
    p.pad = 0.14f * p.block;
    p.plateH = p.block + 2.0f * p.pad;
    p.plateX = 0.24f * width;
    p.plateY = 0.42f * height - p.plateH / 2.0f;
    p.textW = widestAt100 * s / 100.0f;
    p.logoW = logoAspect * p.block;

    // The content is centred on the plate but never closer than pad to its left edge.
    const float left = juce::jmax ((p.plateW - (p.logoW + 1.15f * p.pad + p.textW)) / 2.0f, p.pad);
    p.x0 = p.plateX + left;
    p.y0 = p.plateY + p.pad;
    p.textX = p.x0 + p.logoW + 1.15f * p.pad;
    return p;
}
} // namespace nolvui::panels
