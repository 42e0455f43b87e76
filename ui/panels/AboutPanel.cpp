/*
 * Paints a photograph with socket names across the panel, darkens it towards the corners, and lays
 * a worn plate with a logo and rows of text over it. The pictures are either handed to the
 * constructor or, in embedded mode, taken from the binary at the first paint and let go when the
 * panel is hidden; picturesTaken tracks which of the two states holds. Painting copes with a
 * missing photograph or logo. The wear on the plate comes from a random generator restarted from
 * one seed at each paint, so it does not flicker between repaints.
 */
#include "ui/panels/AboutPanel.h"

#include <BinaryData.h>

#include <cmath>

#include "ui/panels/AboutPlate.h"
#include "ui/toolkit/EmbeddedPictures.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

namespace nolvui::panels
{
namespace
{
// The sockets of the photograph: label centres as fractions of the width.
struct SocketLabel
{
    const char* text;
    float centreX;
};
constexpr SocketLabel kSockets[] = { { "L OUT", 0.6558f }, { "R OUT", 0.7562f }, { "MIDI", 0.9005f } };
} // namespace

AboutPanel::AboutPanel() : AboutPanel ({}, {})
{
    // Set after the shared constructor has run with empty pictures; this flag is what allows paint
    // to load them and visibilityChanged to drop them.
    embedded = true;
}

AboutPanel::AboutPanel (juce::Image photoImage, juce::Image logoImage)
    : photo (std::move (photoImage)), logo (std::move (logoImage))
{
    closeButton.setButtonText ("CLOSE");
    closeButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff2a0d0d));
    closeButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffff6070));
    closeButton.onClick = [this]
    {
        // Tested at the click, so onClose may be set after construction or left empty.
        if (onClose)
            onClose();
    };
    addAndMakeVisible (closeButton);
}

void AboutPanel::resized()
{
    closeButton.setBounds (getWidth() - 96, 16, 80, 30);
}

void AboutPanel::visibilityChanged()
{
    // Most editors never show the panel; one that showed it keeps nothing once it is closed.
    if (embedded && ! isVisible())
    {
        // Clearing the flag along with the pictures makes the next paint fetch them again; if it
        // stayed set, a reopened panel would show neither photograph nor logo.
        photo = {};
        logo = {};
        picturesTaken = false;
    }
}

void AboutPanel::takeEmbeddedPictures()
{
    // Through the framework's image cache, keyed as its getFromMemory keys them, so that editors
    // of several instances share one decoded copy (the cache lets it go a few seconds after the
    // last user).
    auto take = [] (const char* data, int size)
    {
        // The address of the embedded bytes serves as the key: it is fixed while the binary is
        // loaded and different for each picture.
        const auto key = (juce::int64) (juce::pointer_sized_int) data;
        auto image = juce::ImageCache::getFromHashCode (key);
        if (image.isNull())
        {
            image = nolvui::decode ({ data, (size_t) size });
            // A failed decode is not cached, and the null image is returned as it is.
            if (image.isValid())
                juce::ImageCache::addImageToCache (image, key);
        }
        return image;
    };
    photo = take (BinaryData::rear_panel_jpg, BinaryData::rear_panel_jpgSize);
    logo = take (BinaryData::logo_png, BinaryData::logo_pngSize);
    // Set even if a picture failed to decode, so a failure is not retried at each repaint while
    // the panel stays open.
    picturesTaken = true;
}

void AboutPanel::paint (juce::Graphics& g)
{
    if (embedded && ! picturesTaken)
        takeEmbeddedPictures();
    const auto w = (float) getWidth(), h = (float) getHeight();
    paintBackdrop (g, w, h);
    paintPlate (g, w, h);
}

void AboutPanel::paintBackdrop (juce::Graphics& g, float w, float h) const
{
    if (photo.isValid())
        g.drawImageWithin (photo, 0, 0, getWidth(), getHeight(), juce::RectanglePlacement::fillDestination);
    else
        g.fillAll (juce::Colour (0xff0a0a0b));

    g.setFont (nolvFont (10.0f, false).withExtraKerningFactor (0.2f));
    g.setColour (juce::Colour (0xccd6d8dc));
    // Each box is 140 wide around its socket: at w = 1000, L OUT is centred on 655.8 and runs from
    // 585.8 to 725.8. The fractions are of the panel and not of the photograph, which is cropped
    // when their proportions differ.
    for (const auto& socket : kSockets)
        g.drawText (socket.text, juce::Rectangle<float> (socket.centreX * w - 70.0f, 0.7524f * h, 140.0f, 0.026f * h),
                    juce::Justification::centred, false);

    // Darkened corners, so the plate and labels read against the photograph.
    g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, w / 2.0f, h / 2.0f,
                                             juce::Colour (0x6b000000), 0.0f, 0.0f, true));
    // Fills with the gradient set above. Its radius runs from the middle to a corner, so all four
    // corners reach the full alpha of 0x6b, about 42 percent. The labels are already drawn and are
    // dimmed with the photograph.
    g.fillAll();
}

void AboutPanel::paintPlate (juce::Graphics& g, float w, float h) const
{

    juce::String lines[kNumRows];
    buildLines (lines);
    // The height test prevents a division by zero, and the default aspect keeps the layout defined
    // without a logo.
    const float aspect = logo.isValid() && logo.getHeight() > 0 ? (float) logo.getWidth() / (float) logo.getHeight()
                                                                 : kDefaultLogoAspect;
    const auto p = layoutPlate (w, h, aspect, widestRowAtUnit100());
    const juce::Rectangle<float> plate (p.plateX, p.plateY, p.plateW, p.plateH);
    const auto inset = [&plate] (float d)
    {
        return juce::Rectangle<float> (plate.getX() + d, plate.getY() + d, juce::jmax (0.0f, plate.getWidth() - 2 * d),
                                       juce::jmax (0.0f, plate.getHeight() - 2 * d));
    };

    // The shadow goes down first, so the plate hides all but a rim: 1 pixel at the left and right
    // and 3.5 at the bottom, from the 1.5 shift plus 2 of extra height.
    g.setColour (juce::Colour (0x73000000));
    g.fillRoundedRectangle (p.plateX - 1.0f, p.plateY + 1.5f, p.plateW + 2.0f, p.plateH + 2.0f, 4.0f);

    const float midX = p.plateX + p.plateW / 2.0f;
    g.setGradientFill (juce::ColourGradient (kAboutPlateTop, midX, p.plateY, kAboutPlateBot, midX, p.plateY + p.plateH, false));
    g.fillRoundedRectangle (plate, 3.0f);

    {
        // The worn surface, inside the plate's outline only.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path outline;
        outline.addRoundedRectangle (plate, 3.0f);
        // Scratches may start near an edge and run past it; the clip cuts them at the rounded
        // outline. The saved state ends with this block, so the edge, logo and text are drawn
        // unclipped.
        g.reduceClipRegion (outline);

        // Scratches and edge marks draw from this one sequence, so adding, removing or reordering
        // a draw changes all the marks after it.
        juce::Random random (kTextureSeed);
        for (int i = 0; i < 34; ++i)
        {
            // Separate declarations fix the order of the draws; as arguments of a single call
            // their order would not be guaranteed.
            const float fx = random.nextFloat(), fy = random.nextFloat(), fl = random.nextFloat();
            const float fa = random.nextFloat(), fc = random.nextFloat(), ft = random.nextFloat();
            const juce::Point<float> start (p.plateX + fx * p.plateW, p.plateY + fy * p.plateH);
            const float length = p.plateW * (0.02f + 0.12f * fl);
            // Gives at most 0.08 radians either way, about 4.6 degrees, so the scratches stay
            // nearly level.
            const float angle = (fa - 0.5f) * 0.16f;
            g.setColour (juce::Colours::white.withAlpha (0.018f + 0.038f * fc));
            g.drawLine ({ start, start + juce::Point<float> (std::cos (angle), std::sin (angle)) * length },
                        ft < 0.22f ? 0.8f : 0.55f);
        }

        g.setColour (juce::Colour (0x0bffffff));
        g.drawRoundedRectangle (inset (1.4f), 3.0f, 1.0f);
        g.setColour (juce::Colour (0x33000000));
        g.drawRoundedRectangle (inset (0.4f), 3.0f, 0.8f);

        for (int i = 0; i < 8; ++i)
        {
            const bool horizontal = random.nextBool();
            const float fp = random.nextFloat(), fl = random.nextFloat(), fc = random.nextFloat();
            const bool side = random.nextBool();
            // From 3 to 11 pixels whatever the plate's size, unlike the scratches, whose length
            // scales with its width.
            const float length = 3.0f + 8.0f * fl;
            g.setColour (juce::Colours::white.withAlpha (0.04f + 0.032f * fc));
            if (horizontal)
            {
                // Starts between 8 and 92 percent of the width, away from the rounded corners: on
                // a plate 400 wide, from 32 to 368.
                const float x = p.plateX + (0.08f + 0.84f * fp) * p.plateW;
                const float y = side ? p.plateY + 0.8f : p.plateY + p.plateH - 0.8f;
                g.drawLine (x, y, x + length, y, 0.9f);
            }
            else
            {
                const float y = p.plateY + (0.08f + 0.84f * fp) * p.plateH;
                const float x = side ? p.plateX + 0.8f : p.plateX + p.plateW - 0.8f;
                g.drawLine (x, y, x, y + length, 0.9f);
            }
        }
    }

    g.setColour (kAboutEdge.withAlpha ((juce::uint8) 0xcc));
    // Inset by half the line's width, the 1 pixel stroke falls wholly inside the plate, and it
    // covers the wear along the rim.
    g.drawRoundedRectangle (inset (0.5f), 3.0f, 1.0f);

    // Must precede the logo as well as the text, because the logo's alpha is filled with the
    // current colour.
    g.setColour (kAboutInk);
    if (logo.isValid())
        g.drawImageWithin (logo, (int) p.x0, (int) p.y0, (int) p.logoW, (int) p.block,
                           juce::RectanglePlacement::centred, true);   // the picture's alpha, in ink

    for (int k = 0; k < kNumRows; ++k)
    {
        const float factor = kRowStyles[(size_t) k].sizeFactor;
        g.setFont (rowFont (k, p.s));
        // A cap height of 0.72 of the font height, centred on the row's middle.
        const float baseline = p.y0 + ((float) k + 0.5f) * p.rowH + 0.36f * factor * p.s;
        // With y0 = 100, rowH = 20, s = 14 and factor 1, the first baseline is 100 + 10 + 5.04 =
        // 115.04, which the cast cuts to 115.
        g.drawSingleLineText (lines[k], (int) p.textX, (int) baseline, juce::Justification::left);
    }
}
} // namespace nolvui::panels
