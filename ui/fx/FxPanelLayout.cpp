// The faceplate geometry: where a unit's display, knobs, captions, switches and group captions go
// on its picture. Pure arithmetic on rectangles; the page's layout, the panel's painting and the
// knobs' hit test all use it.
#include <cmath>
#include <cstring>
#include <iterator>

#include "ui/fx/FxPanel.h"
#include "ui/toolkit/FxArt.h"
#include "ui/toolkit/Fonts.h"

namespace nolvui::fx
{
namespace
{
using nolvfx::descriptionOf;
using nolvfx::FxColumnKind;

// Nearest integer, ties to even (the default floating-point rounding mode).
float roundEven (float v) { return (float) std::nearbyint ((double) v); }

// The plate: the face without the picture's border.
juce::Rectangle<float> innerOf (juce::Rectangle<float> face, const nolvfx::FxPlate& f)
{
    // The four borders are fractions of the face, each measured inwards from its own edge: 0.05
    // left and right on a face 1000 wide leave a plate of 900.
    return { face.getX() + f.left * face.getWidth(), face.getY() + f.top * face.getHeight(),
             (1.0f - f.left - f.right) * face.getWidth(), (1.0f - f.top - f.bottom) * face.getHeight() };
}

// 2.5% of the face width: 20 pixels on a face 800 wide, and 5 on anything narrower than 200.
float marginOf (juce::Rectangle<float> face) { return juce::jmax (0.025f * face.getWidth(), 5.0f); }

// The vertical size factor of a bitmap knob whose art reaches past its face.
float marginFactor (const FxArt::KnobInfo& info)
{
    // A scale of 0.8 gives 0.5 + 0.5 / 0.824, about 1.11; a scale of 1 gives about 0.99. The floor
    // of 0.1 avoids a division by zero. Vector knobs and pictures without a margin keep 1.
    return (! info.vector && info.artMargin) ? 0.5f + 0.5f / (1.03f * juce::jmax (info.scale, 0.1f)) : 1.0f;
}

// Shifts each absolute y in the placement. axisOffset stays, being relative to its box. A new
// field that holds a y position must be moved here too, or it stays behind when a centred row is
// moved to the middle.
void moveDown (FxPanel::Placement& p, float dy)
{
    for (auto& k : p.placed)
    {
        k.box.translate (0, dy);
        k.label.translate (0, dy);
    }
    for (auto& grp : p.groups)
        grp.area.translate (0, dy);
    p.switchArea1.translate (0, dy);
    p.switchArea2.translate (0, dy);
    p.lampAxisY += dy;
}

// Whether a centred row of picture knobs over the whole knob area keeps clear of the maker's mark.
bool clearOfMark (const FxPanel::Placement& p, juce::Rectangle<float> mark)
{
    for (const auto& k : p.placed)
    {
        if (k.label.intersects (mark))
            return false;
        // axisOffset counts from the top of the box grown by pad, so pad is taken off again to
        // find the axis.
        const juce::Point<float> axis (k.box.getX() + k.box.getWidth() / 2, k.box.getY() + k.axisOffset - (float) k.pad);
        const auto ringW = juce::jlimit (2.2f, 3.0f, 0.02f * k.size);
        // For a knob of size 100 the ring is held at 2.2, so R = 50.2 + 2 + 5.94, about 58.
        const auto R = 0.502f * k.size + 2.0f + 2.7f * ringW;
        // Measures to the nearest point of the mark. An axis inside the mark is its own nearest
        // point, so the distance is 0 and the test fails as it must.
        if (axis.getDistanceFrom (mark.getConstrainedPoint (axis)) <= R)
            return false;
    }
    for (const auto& grp : p.groups)
        if (grp.area.intersects (mark))
            return false;
    return true;
}
} // namespace

const nolvfx::FxPlate& faceOf (int unit) { return descriptionOf (unit).plate; }

const char* FxPanel::unitTitle (int unit) { return descriptionOf (unit).title; }

const char* FxPanel::effectType (int unit) { return descriptionOf (unit).kind; }

const char* FxPanel::groupName (int unit, int group)
{
    // The group number is clamped to the table, so one out of range gives the first or last entry.
    return descriptionOf (unit).groups[juce::jlimit (0, nolvfx::kMaxFxGroups - 1, group)];
}

float FxPanel::screwSlotAngle (int unit, int screw)
{
    const auto& slots = descriptionOf (unit).screwSlots;
    return slots[juce::jlimit (0, (int) std::size (slots) - 1, screw)];
}

juce::Font FxPanel::groupFont (int unit, float height)
{
    // paintCaptions both measures and draws with this font. The kerning is a proportion of the
    // height, so the spacing grows with the letters.
    const auto& lettering = descriptionOf (unit).lettering;
    auto font = lettering.serif ? nolvFontSerif (height) : nolvFont (height, true);
    font.setHeight (height);
    return font.withExtraKerningFactor (lettering.groupKerning);
}

// The rows share the column's height less 134 pixels, at most 110 each; the gaps between them
// share what is left.
float FxPanel::chainRowHeight (float H) { return juce::jmin ((H - 134.0f) / (float) nolvfx::kNumFxUnits, 110.0f); }

// From the first row's top to the last row's bottom the chain takes H - 86 pixels; starting at 62
// it ends at H - 24, 8 above the column's lower edge. Rows below the 110 limit leave 48 pixels for
// the gaps together. The division needs at least two units.
float FxPanel::chainRowPitch (float H)
{
    const auto h = chainRowHeight (H);
    return (H - 86.0f - (float) nolvfx::kNumFxUnits * h) / (float) (nolvfx::kNumFxUnits - 1) + h;
}

juce::Rectangle<float> FxPanel::faceRect (float W, float H, int unit)
{
    // Starts 20 pixels right of the chain column and below the CLOSE button, which ends at y = 46.
    // The nested limits keep a small panel from giving a negative size.
    const juce::Rectangle<float> area (236.0f, 60.0f, juce::jmax (juce::jmax (W - 256.0f, 0.0f) - 3.0f, 0.0f),
                                       juce::jmax (juce::jmax (H - 80.0f, 0.0f) - 5.0f, 0.0f));
    // The picture's proportions from its header: laying out a page decodes nothing.
    const auto picture = FxArt::get().faceplate().sizeOf (nolvfx::clampedUnit (unit));
    if (! picture.has_value() || picture->y <= 0)
        return area;
    const auto r = (float) picture->x / (float) picture->y;
    // Fits by height unless that gets too wide. In an area of 900 by 500 a picture with r = 2
    // would need 1000, so it becomes 900 by 450 with 25 pixels free above and below.
    const auto w = area.getHeight() * r > area.getWidth() ? area.getWidth() : area.getHeight() * r;
    const auto h = area.getHeight() * r > area.getWidth() ? area.getWidth() / r : area.getHeight();
    return { area.getX() + (area.getWidth() - w) / 2, area.getY() + (area.getHeight() - h) / 2, w, h };
}

juce::Rectangle<float> FxPanel::lampSquare (juce::Rectangle<float> face, int unit)
{
    const auto& f = faceOf (unit);
    const auto B = marginOf (face);
    const auto H = face.getHeight();
    // 15% of the face height within 26 to 96: 90 at a height of 600, 96 at 700. The display band's
    // height limits it further. displayRect asks for this square only once its band is at least 40
    // high, where the side is sure to be positive.
    const auto r = juce::jmin ((f.displayBottom - f.top) * H - 3.0f - B, juce::jlimit (26.0f, 96.0f, 0.15f * H));
    return { face.getX() + (1.0f - f.right) * face.getWidth() - B - r, face.getY() + f.top * H + B, r, r };
}

juce::Rectangle<float> FxPanel::displayRect (juce::Rectangle<float> face, int unit)
{
    const auto& f = faceOf (unit);
    const auto X = face.getX(), Y = face.getY(), W = face.getWidth(), H = face.getHeight();
    const auto B = marginOf (face);
    const auto top = Y + f.top * H + 1.5f * B;
    const auto bottom = Y + f.displayBottom * H - 0.8f * B;
    const auto S = bottom - top;
    if (S < 40.0f)
        return {};

    const auto innerL = X + f.left * W;
    const auto innerW = (1.0f - f.left - f.right) * W;
    const auto cx = innerL + innerW / 2;
    const auto r = lampSquare (face, unit).getWidth();
    // Half the width a display centred on the plate may have: on the right it stops one margin
    // short of the lamp square, on the left one margin inside the plate. The tighter side counts
    // for both.
    const auto hw = juce::jmin ((X + (1.0f - f.right) * W) - 2.0f * B - r - cx, cx - innerL - B);
    const auto wb = juce::jmin (2.0f * hw, 0.56f * innerW);
    // The height is 30% of the width where the band allows it; in a lower band the width shrinks
    // until the height is 26% of it. With wb = 448, a band of 200 gives 448 by 134, and one of 100
    // gives 385 by 100.
    const auto h = juce::jmin (0.3f * wb, S);
    const auto w = juce::jmin (h / 0.26f, wb);
    return { roundEven (cx - w / 2), roundEven (top + (S - h) / 2), roundEven (w), roundEven (h) };
}

juce::Rectangle<float> FxPanel::makerMark (juce::Rectangle<float> face, int unit)
{
    // The mark is given in fractions of the plate, not of the whole face as displayBottom and
    // knobsTop are.
    const auto& f = faceOf (unit);
    const auto in = innerOf (face, f);
    const auto x0 = in.getX() + f.markLeft * in.getWidth(), y0 = in.getY() + f.markTop * in.getHeight();
    const auto x1 = in.getX() + f.markRight * in.getWidth(), y1 = in.getY() + f.markBottom * in.getHeight();
    return { x0, y0, x1 - x0, y1 - y0 };
}

juce::Rectangle<float> FxPanel::knobArea (juce::Rectangle<float> face, int unit)
{
    const auto& f = faceOf (unit);
    const auto in = innerOf (face, f);
    const auto B = marginOf (face);
    const auto Y = face.getY(), H = face.getHeight();
    juce::Rectangle<float> A;
    A.setX (in.getX() + B);
    // displayBottom cancels out: the top lies at knobsTop + 0.075 of the face height, plus 2
    // pixels. With Y = 60, H = 600 and knobsTop = 0.5 that is 407. The height below is measured
    // from this top, so it must be set afterwards.
    A.setY ((Y + f.displayBottom * H) + (f.knobsTop - f.displayBottom + 0.075f) * H + 2.0f);
    A.setWidth (in.getWidth() - 2.0f * B);
    A.setHeight ((in.getY() + in.getHeight() - 0.6f * B) - A.getY());
    return A;
}

// Places the row over the whole knob area where the maker's mark allows it, and otherwise in the
// better of two strips, left of the mark or above it.
FxPanel::Placement FxPanel::place (juce::Rectangle<float> face, int unit)
{
    const auto A = knobArea (face, unit);
    const auto in = innerOf (face, faceOf (unit));
    const auto mark = makerMark (face, unit);
    // The mark is grown by 1.5% of the plate width on each side, so controls keep a distance from
    // it and do not just miss it.
    const auto m = 0.015f * in.getWidth();
    const juce::Rectangle<float> grown (mark.getX() - m, mark.getY() - m, juce::jmax (0.0f, mark.getWidth() + 2 * m),
                                        juce::jmax (0.0f, mark.getHeight() + 2 * m));
    if (! grown.intersects (A))
        return placeIn (A, unit);

    // A centred row may stand over the whole area where it keeps clear of the mark.
    if (descriptionOf (unit).centredRow)
    {
        auto whole = placeIn (A, unit);
        if (clearOfMark (whole, grown))
            return whole;
    }

    const juce::Rectangle<float> leftOfMark (juce::jmin (A.getX(), grown.getX()), A.getY(),
                                             juce::jmax (0.0f, grown.getX() - A.getX()), A.getHeight());
    const juce::Rectangle<float> aboveMark (A.getX(), juce::jmin (A.getY(), grown.getY()), A.getWidth(),
                                            juce::jmax (0.0f, grown.getY() - A.getY()));
    auto left = placeIn (leftOfMark, unit);
    auto top = placeIn (aboveMark, unit);
    // The strip with the larger knobs wins, the left one on a tie. A strip without width or height
    // gives a knob size of zero or less and so loses to one with room.
    return left.knobSize >= top.knobSize ? left : top;
}

// Works out the widths and a first knob size from the area, then lays out the row, checks that it
// fits in height and tries again with smaller knobs if not. Column positions come from the width
// alone, so shrinking the knobs leaves them where they are.
FxPanel::Placement FxPanel::placeIn (juce::Rectangle<float> area, int unit)
{
    const auto u = nolvfx::clampedUnit (unit);
    const auto& description = descriptionOf (u);
    const auto& table = description.row;
    // A centred row: fewer, larger knobs kept to the middle of the area. Picture knobs wear the
    // thin value ring of their look.
    const bool centred = description.centredRow, pictures = description.knobPictures != nullptr;
    const auto X = area.getX(), Y = area.getY(), W = area.getWidth(), H = area.getHeight();

    const auto mainInfo = FxArt::knobInfo (u, true), smallInfo = FxArt::knobInfo (u, false);
    const auto mfMain = marginFactor (mainInfo), mfSmall = marginFactor (smallInfo);

    // Column widths and the gaps between groups, in layout units.
    std::vector<float> s ((size_t) table.count), gap ((size_t) table.count);
    float T = 0;
    int G = 0;
    for (int k = 0; k < table.count; ++k)
    {
        const auto& row = table.columns[k];
        s[(size_t) k] = row.width;
        // Only a change of group between neighbours opens a gap. Three columns of width 1 in
        // groups 0, 0, 1 give T = 3.4. Columns of one group must therefore stand together, and
        // groups count from 0.
        gap[(size_t) k] = (k >= 1 && row.group != table.columns[k - 1].group) ? 0.4f : 0.0f;
        T += s[(size_t) k] + gap[(size_t) k];
        G = juce::jmax (G, row.group + 1);
    }

    Placement p;
    // Caption text follows the column width within limits. W = 680 and T = 8.5 give 17.6, held at
    // 17, with a box of 23 and group captions of 12.58; half that width gives 8.8, 12 and 8.8.
    const auto D = juce::jlimit (8.2f, 17.0f, 0.22f * W / T);
    const auto E = juce::jmax (std::ceil (1.35f * D), 12.0f);
    const auto gs = juce::jmax (0.74f * D, juce::jmin (D, 9.5f));
    const auto gh = std::ceil (1.3f * gs);
    p.captionHeight = D;
    p.captionBoxHeight = E;
    p.groupCaptionSize = gs;

    // Heights of the main and the small knob per unit of K, the main one being 1.5 K. They must
    // agree with the box heights set in the loop, where 1.13 and the margin factors appear again.
    const auto fm = mainInfo.vector ? 1.695f : 1.5f * mfMain;
    const auto fs = smallInfo.vector ? 1.13f : mfSmall;
    const auto a = mainInfo.vector ? 0.98f : 0.90f, b = mainInfo.vector ? 1.2f : 1.0f;
    // The depth of the rotation axis as a part of the main knob's size. It equals t for that knob,
    // so the top of its box falls on the top of the area.
    const auto q = mainInfo.vector ? 0.6f : 0.5f;

    const auto Hk = H - E - 2.0f - 1.0f - gh;
    // The tightest of three limits: the main knob's height, the small knob's height and the width
    // of the columns. With Hk = 157, W = 680, T = 8.5 and vector knobs these are 92.6, 138.9 and
    // 65.3, so the width decides.
    auto K = (centred ? 0.74f : 1.0f) * juce::jmin (Hk / fm, Hk / fs, a * W / (b * T));
    const auto share = centred ? 0.82f : 1.0f;
    const auto L = W * share / T;
    const auto x0 = X + (1.0f - share) * W / 2;

    for (int attempt = 1; attempt <= 60; ++attempt)
    {
        // Each attempt starts empty, so nothing of a larger try stays in the result.
        p.placed.clear();
        p.groups.assign ((size_t) G, {});
        p.switchArea1 = p.switchArea2 = {};
        p.lampDiameter = 52.0f;
        const auto Km = 1.5f * K;
        const auto ya = Y + q * Km;

        // The opposite extremes let the first column of a group set both of its edges.
        std::vector<float> gl ((size_t) G, 1.0e9f), gr ((size_t) G, -1.0e9f);
        std::vector<float> colX ((size_t) table.count), colW ((size_t) table.count);
        float x = x0, lowest = -1.0e9f;
        for (int k = 0; k < table.count; ++k)
        {
            const auto& row = table.columns[k];
            const auto xk = x + gap[(size_t) k] * L, wk = s[(size_t) k] * L;
            x = xk + wk;
            colX[(size_t) k] = xk;
            colW[(size_t) k] = wk;
            // Switch columns count towards the group's strip too, which is why this comes before
            // they are skipped. The inset of 0.07 units at each end keeps neighbouring strips
            // apart.
            gl[(size_t) row.group] = juce::jmin (gl[(size_t) row.group], xk + 0.07f * L);
            gr[(size_t) row.group] = juce::jmax (gr[(size_t) row.group], xk + wk - 0.07f * L);
            if (! nolvfx::isKnob (row))
                continue;

            Placed k1;
            k1.main = row.kind == FxColumnKind::mainKnob;
            k1.size = k1.main ? Km : K;
            const auto z = k1.size;
            const auto& info = k1.main ? mainInfo : smallInfo;
            const auto t = info.vector ? 0.6f : 0.5f;
            const auto bw = info.vector ? 1.2f * z : z;
            const auto bh = info.vector ? 1.13f * z : (k1.main ? mfMain : mfSmall) * z;
            // Main and small knobs hang from the same axis line ya, so their centres line up
            // although their sizes differ.
            k1.box = { xk + wk / 2 - bw / 2, ya - t * z, bw, bh };
            const auto above = ya - k1.box.getY();

            float ringW, base;
            if (pictures)
            {
                ringW = juce::jlimit (2.2f, 3.0f, 0.02f * z);
                base = 0.5f * ringW + 0.502f * z + 2.0f;
            }
            else
            {
                ringW = juce::jmax (0.03f * z, 2.0f);
                base = 0.545f * z;
            }
            const auto R = 4.4f * ringW + base;
            // How far the circle of ring and ticks reaches past the box at the top, the sides and
            // the bottom. A picture knob of size 100 with a square box has R = 62.98 and a reach
            // of 50, so it needs 12.98; pad becomes 14 and axisOffset 64.
            const auto need = juce::jmax (R - above, R - bw / 2, R - (bh - above));
            k1.pad = juce::jmax ((int) std::ceil (need), -1) + 1;
            k1.axisOffset = above + (float) k1.pad;
            const auto cw = centred ? juce::jmin (wk, 5.5f * D) : wk;
            k1.label = { xk + wk / 2 - cw / 2, 0.0f, cw, E };
            lowest = juce::jmax (lowest, k1.box.getBottom());
            p.placed.push_back (k1);
        }

        // One line for the captions, under the lowest box, so it can only be set after the first
        // pass. It needs at least one knob in the row.
        const auto yl = lowest + 2.0f + 0.04f * K;
        for (auto& k1 : p.placed)
            k1.label.setY (yl);

        for (int k = 0; k < table.count; ++k)
        {
            const auto& row = table.columns[k];
            if (nolvfx::isKnob (row))
                continue;
            // The smaller of the room above and below the axis, so a switch's lamp is centred on
            // the same line as the knobs.
            const auto v = juce::jmin (yl - 2.0f - ya, ya - Y);
            const auto ys = std::floor (ya - v);
            const juce::Rectangle<float> sw (colX[(size_t) k] + 3.0f, ys, colW[(size_t) k] - 6.0f,
                                             roundEven (yl) + E - ys);
            (row.kind == FxColumnKind::firstSwitch ? p.switchArea1 : p.switchArea2) = sw;
            // Two switches share the smaller diameter, at most 52. With v = 40 and a column 70
            // wide it is 64 / 1.75, about 36.6.
            p.lampDiameter = juce::jmin (p.lampDiameter, juce::jmin (2.0f * v, colW[(size_t) k] - 6.0f) / 1.75f);
            p.lampAxisY = ya;
        }

        const auto yg = yl + E + 1.0f;
        for (int i = 0; i < G; ++i)
        {
            p.groups[(size_t) i].area = { gl[(size_t) i], yg, gr[(size_t) i] - gl[(size_t) i], gh };
            p.groups[(size_t) i].name = groupName (u, i);
        }

        p.knobSize = K;
        // The first size leaves out the 0.04 K above the captions, so a row limited by height
        // starts slightly too tall; for a vector main knob one step of 3% is enough. The 0.01
        // allows for floating-point error.
        if (yg + gh <= Y + H + 0.01f)
        {
            // A centred row's few large knobs sit in the middle of the area; the others at its top.
            if (centred)
                moveDown (p, std::floor ((Y + H - (yg + gh)) / 2.0f));
            return p;
        }
        if (attempt < 60)
            K *= 0.97f;
    }
    // After 60 attempts K is down to about 17% of its first value. The last placement is returned
    // even though it is still too tall, so callers get a filled one in any case.
    return p;
}
} // namespace nolvui::fx
