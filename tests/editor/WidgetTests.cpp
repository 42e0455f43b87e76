// The shared widgets: value tags that follow their slider, value boxes that pass only numbers,
// clickable labels, the keyboard's octave labels and the thin scroll bars.
#include <gtest/gtest.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include "tests/editor/ToolkitProbes.h"
#include "ui/toolkit/ClickableLabel.h"
#include "ui/toolkit/EnumTag.h"
#include "ui/toolkit/LabeledKeyboard.h"
#include "ui/toolkit/NolvLookAndFeel.h"
#include "ui/toolkit/NolvScrollBarLookAndFeel.h"
#include "ui/toolkit/PresetWindow.h"
#include "ui/toolkit/ValueWindow.h"

namespace
{
// A list slider whose value text names a waveform, as the editor installs it.
std::unique_ptr<juce::Slider> waveSlider()
{
    // Held by a unique_ptr so that a test can destroy the slider while its tag is still alive.
    auto s = std::make_unique<juce::Slider>();
    s->setRange (0.0, 4.0, 1.0);
    s->textFromValueFunction = [] (double v)
    {
        const char* names[] = { "SAW", "SQUARE", "TRIANGLE", "SINE", "PULSE" };
        // Limits the index to the five names, whatever value the function is asked to format.
        return juce::String (names[juce::jlimit (0, 4, (int) v)]);
    };
    return s;
}

// Paints into an image of the component's own size, so the bounds must be set first. The image
// starts fully transparent, which lets a pixel's alpha tell painted from unpainted.
juce::Image paint (juce::Component& c)
{
    juce::Image img (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (img);
    c.paintEntireComponent (g, true);
    return img;
}

// The columns of a painted tag where its pill is (alpha over the background).
std::pair<int, int> pillSpan (const juce::Image& img)
{
    // Stays -1, -1 when no column passes the threshold.
    int first = -1, last = -1;
    // Scans a single row, 5 px above the middle: row 3 in a tag 16 px high. Faint pixels do not
    // count, and gaps between the first and last column are not noticed.
    for (int x = 0; x < img.getWidth(); ++x)
        if (img.getPixelAt (x, img.getHeight() / 2 - 5).getAlpha() > 100)
        {
            if (first < 0)
                first = x;
            last = x;
        }
    return { first, last };
}
} // namespace

TEST (EnumTag, FollowsItsSlidersValueTextAndNeverTouchesASliderThatIsGone)
{
    auto slider = waveSlider();
    auto tag = std::make_unique<nolvui::EnumTag> (*slider, 10.0f);
    EXPECT_EQ (tag->getText(), "SAW");
    // The synchronous notification reaches the tag before setValue returns, so its text can be
    // checked at once without running the message loop.
    slider->setValue (2.0, juce::sendNotificationSync);
    EXPECT_EQ (tag->getText(), "TRIANGLE");
    // A new text function (LFO rate switched to beat divisions) shows after refresh.
    slider->textFromValueFunction = [] (double v) { return juce::String ((int) v) + "/16"; };
    // Assigning the function sends no notification, so the tag has to be told. The value is still
    // 2, hence "2/16".
    tag->refresh();
    EXPECT_EQ (tag->getText(), "2/16");
    // Both start as true, so the checks below pass only if the call really wrote false.
    bool self = true, children = true;
    tag->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self); // clicks reach the knob beneath
    EXPECT_FALSE (children);

    // The slider goes first: the tag keeps its text, refreshes without it and is destroyed safely.
    slider.reset();
    tag->refresh();
    EXPECT_EQ (tag->getText(), "2/16");
    tag.reset();
}

TEST (EnumTag, PillWidthFollowsTheTextIsCappedByTheTagAndSurvivesAnEmptyText)
{
    auto slider = waveSlider();
    nolvui::EnumTag tag (*slider, 10.0f);
    tag.setBounds (0, 0, 100, 16);
    const auto sawSpan = pillSpan (paint (tag));
    // The pill is the text's width plus 8 px in all.
    EXPECT_NEAR (EnumTagProbe::pillWidth (tag), tag.getFont().getStringWidthFloat ("SAW") + 8.0f, 0.01f);
    // In a centred span the first and last column add up to the width minus 1: 30 to 69 in 100 px
    // gives 30 + 69 + 1 = 100. The tolerance of 2 allows for rounding and soft edges.
    EXPECT_NEAR (sawSpan.first + sawSpan.second + 1, 100, 2); // centred

    tag.setText ("", juce::dontSendNotification);
    paint (tag);
    // An empty text leaves the pill at its previous width, here still that of "SAW".
    EXPECT_NEAR (EnumTagProbe::pillWidth (tag), tag.getFont().getStringWidthFloat ("SAW") + 8.0f, 0.01f);

    tag.setBounds (0, 0, 30, 16);
    tag.setText ("TRIANGLE", juce::dontSendNotification);
    paint (tag);
    // The text and its padding would need more than 30 px, so the width stops at exactly the tag's
    // own.
    EXPECT_FLOAT_EQ (EnumTagProbe::pillWidth (tag), 30.0f);
}

TEST (ValueWindow, OnlyTextWithADigitReachesTheHandlerAndTheValueTextComesBack)
{
    auto slider = std::make_unique<juce::Slider>();
    slider->setRange (20.0, 20000.0);
    slider->setValue (1000.0);
    slider->textFromValueFunction = [] (double v) { return juce::String (juce::roundToInt (v)) + " Hz"; };
    nolvui::ValueWindow box (*slider, 10.0f);
    box.setBounds (0, 0, 80, 18);
    // Each flag starts as the opposite of what is expected, so a call that wrote nothing would
    // fail.
    bool self = false, children = true;
    box.getInterceptsMouseClicks (self, children);
    EXPECT_TRUE (self);
    EXPECT_FALSE (children);
    EXPECT_EQ (box.getTooltip(), "Double-click to type a value");

    std::vector<juce::String> received;
    // Stands in for the editor's handler: it records everything it is given but sets the slider
    // only for plain digits. "1k" is therefore received without changing the value. The
    // synchronous update lets the box's text be checked straight afterwards.
    box.onValueText = [&] (const juce::String& t)
    {
        received.push_back (t);
        if (t.containsOnly ("0123456789"))
            slider->setValue (t.getDoubleValue(), juce::sendNotificationSync);
    };

    // A null passed means the handler must not be called at all.
    struct Case { const char* typed; const char* passed; const char* shownAfter; };
    // The rows share one slider, so their order matters: each shownAfter builds on the value left
    // by the rows before. " 12 " arrives trimmed, and 12 is clamped to the range's minimum, hence
    // "20 Hz", which the next two rows still show.
    const Case cases[] = { { "abc", nullptr, "1000 Hz" }, { " 12 ", "12", "20 Hz" }, { "-", nullptr, "20 Hz" },
                           { "1k", "1k", "20 Hz" }, { "440", "440", "440 Hz" } };
    for (const auto& c : cases)
    {
        received.clear();
        box.showEditor();
        auto* editor = box.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getJustificationType(), juce::Justification::centred);
        // With everything selected, the first key typed replaces the old value.
        EXPECT_EQ (editor->getHighlightedRegion().getLength(), box.getText().length()); // all selected
        editor->setText (c.typed, false);
        box.hideEditor (false); // return or focus loss: the label takes the text
        if (c.passed == nullptr)
            EXPECT_TRUE (received.empty()) << c.typed;
        else
            EXPECT_EQ (received, std::vector<juce::String> { c.passed }) << c.typed;
        // Text that was refused or not understood must not stay in the box; the slider's own value
        // text replaces it.
        EXPECT_EQ (box.getText(), c.shownAfter) << c.typed;
    }

    // Escape discards: nothing is called.
    received.clear();
    box.showEditor();
    // "99" has digits and would reach the handler if it were accepted, so an empty list shows that
    // it was discarded.
    box.getCurrentTextEditor()->setText ("99", false);
    box.hideEditor (true);
    EXPECT_TRUE (received.empty());
    EXPECT_EQ (box.getText(), "440 Hz");
}

TEST (ClickableLabel, ReportsClicksInsteadOfEditingAndIgnoresThemWithoutAHandler)
{
    nolvui::ClickableLabel label ({}, "INIT");
    label.setBounds (0, 0, 100, 20);
    label.setEditable (true);
    const auto click = [&]
    {
        // A hand-made single click at (5, 5), inside the label, passed straight to mouseDown so
        // that no window or real mouse is needed.
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f }, {},
                                  juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &label, &label,
                                  juce::Time::getCurrentTime(), { 5.0f, 5.0f }, juce::Time::getCurrentTime(), 1, false);
        label.mouseDown (e);
    };
    click(); // no handler: nothing happens
    EXPECT_FALSE (label.isBeingEdited());
    int clicks = 0;
    label.onClick = [&] { ++clicks; };
    click();
    EXPECT_EQ (clicks, 1);
    EXPECT_FALSE (label.isBeingEdited());

    // The preset window paints its flat screen under the label text.
    nolvui::NolvLookAndFeel lnf;
    nolvui::PresetWindow window;
    window.setLookAndFeel (&lnf);
    window.setBounds (0, 0, 120, 24);
    window.setText ("INIT", juce::dontSendNotification);
    window.setJustificationType (juce::Justification::centred);
    const auto img = paint (window);
    // At x = 20 the pixel is clear of the centred "INIT", so it shows the screen's own colour.
    EXPECT_EQ (img.getPixelAt (20, 12), juce::Colour (0xff080101)); // flat glass: no glow, no rim yet
    // The flat colour has a red of 8, so anything lower is darker than the flat screen.
    EXPECT_LT (img.getPixelAt (0, 0).getRed(), 8);                   // the rim is shaded
    EXPECT_EQ (PresetWindowProbe::glass (window).glowStrength(), 0.0f);
    window.setLookAndFeel (nullptr);
}

TEST (LabeledKeyboard, LabelsEveryCOnceWithItsOctaveFromCMinusOne)
{
    juce::MidiKeyboardState state;
    nolvui::LabeledKeyboard labelled (state, juce::MidiKeyboardComponent::horizontalKeyboard);
    juce::MidiKeyboardComponent plain (state, juce::MidiKeyboardComponent::horizontalKeyboard);
    // The reference picture: the same keyboard with its built-in labels made invisible, so that a
    // difference between the two images can only come from what LabeledKeyboard draws.
    plain.setColour (juce::MidiKeyboardComponent::textLabelColourId, juce::Colours::transparentBlack);
    // The cast gives both pointers one type, which a braced list in a range-for needs.
    for (auto* k : { (juce::MidiKeyboardComponent*) &labelled, &plain })
    {
        // Notes 0 to 35 are three octaves with 21 white keys. At 24 px each they fill the width
        // exactly, so white key n starts at x = 24 * n.
        k->setAvailableRange (0, 35);
        k->setBounds (0, 0, 21 * 24, 80);
        k->setKeyWidth (24.0f);
        k->setLowestVisibleKey (0);
    }
    const auto a = paint (labelled), b = paint (plain);
    // Only the C keys (notes 0, 12, 24: white keys 0, 7, 14) differ, near their bottom.
    for (int white = 0; white < 21; ++white)
    {
        bool differs = false;
        // Looks at the lowest 30 rows and leaves out 2 px at each side of the key, so its edges
        // are not compared.
        for (int y = 50; y < 80; ++y)
            for (int x = white * 24 + 2; x < white * 24 + 22; ++x)
                differs |= a.getPixelAt (x, y) != b.getPixelAt (x, y);
        // Works both ways: a C without a label fails, and so does a mark on another white key.
        EXPECT_EQ (differs, white % 7 == 0) << "white key " << white;
    }
}

TEST (ScrollBarLook, ThinBarsWithoutButtons)
{
    nolvui::NolvScrollBarLookAndFeel lnf;
    juce::ScrollBar bar (true);
    EXPECT_FALSE (lnf.areScrollbarButtonsVisible());
    // The widget sheet passes the same 7 px to drawScrollbar by hand, so a new width has to be
    // changed there too.
    EXPECT_EQ (lnf.getDefaultScrollbarWidth(), 7);
    EXPECT_EQ (lnf.getMinimumScrollbarThumbSize (bar), 22);
}
