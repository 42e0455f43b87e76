// The update badge and the update note: when the badge shows and what its tooltip says, what a
// click opens (and that a link reaches no shell), where the note goes, how it goes away, and
// how both look.
#include "tests/editor/EditorSupport.h"

#include <fcntl.h>
#include "tests/update/UpdateTestSupport.h"

#include "tests/platform/OpenLinkProbe.h"
#include "ui/panels/OpenInBrowser.h"
#include "ui/panels/UpdateBadge.h"
#include "ui/panels/UpdateNote.h"
#include "ui/toolkit/NolvLookAndFeel.h"
#include "ui/toolkit/TooltipPlacement.h"

namespace
{
juce::String utf8 (const char* s) { return juce::String (juce::CharPointer_UTF8 (s)); }
const juce::String kUpToDate = utf8 ("You\xe2\x80\x99re up to date");

// A checker whose result was restored from the settings file as an earlier session left it
// (checked less than a day ago, so nothing is fetched).
struct Restored
{
    Restored (const juce::String& latest, const juce::String& url, const juce::String& notes = {})
    {
        settings.write ({ { nolvupdate::UpdateChecker::kKeyLastCheck, juce::String (juce::Time::currentTimeMillis() - 1000) },
                          { nolvupdate::UpdateChecker::kKeyLatest, latest },
                          { nolvupdate::UpdateChecker::kKeyUrl, url },
                          { nolvupdate::UpdateChecker::kKeyNotes, notes } });
        bool done = false;
        checker.bootstrap (done, true);
        EXPECT_FALSE (checker.isFetching());
    }

    updatetest::ScratchSettings settings;
    nolvupdate::UpdateChecker checker;
};

// Replaces the process-wide link opener with a recorder for one test.
struct RecordedLinks
{
    RecordedLinks() : saved (nolvui::panels::openInBrowser)
    {
        nolvui::panels::openInBrowser = [this] (const juce::String& link) { links.add (link); };
    }
    ~RecordedLinks() { nolvui::panels::openInBrowser = saved; }

    juce::StringArray links;
    nolvui::panels::LinkOpener saved;
};

const juce::String site = nolvupdate::UpdateChecker::kSiteUrlPrefix;
} // namespace

TEST (UpdateBadge, ShowsOnlyForAValidNewerVersionAndNamesIt)
{
    struct Row { bool available; const char* latest; const char* notes; std::optional<juce::String> tooltip; };
    const Row rows[] = {
        { true, "1.2.0", "", juce::String ("Version 1.2.0 available") },
        { true, "1.2.0", "New presets", juce::String ("Version 1.2.0 available\nNew presets") },
        { true, "1.1.3", "", juce::String ("Version 1.1.3 available") },
        { true, "1.1.3-beta", "", juce::String ("Version 1.1.3-beta available") },
        { true, "2.0.0+build.7", "", juce::String ("Version 2.0.0+build.7 available") },
        { true, "1.1.2", "New presets", std::nullopt },
        { true, "1.1.2+build.7", "", std::nullopt },
        { true, "1.1.2-rc.1", "", std::nullopt },
        { true, "1.0.9", "", std::nullopt },
        { true, "not a version", "", std::nullopt },
        { false, "1.2.0", "", std::nullopt },
    };
    for (const auto& r : rows)
        EXPECT_EQ (nolvui::panels::UpdateBadge::tooltipFor (r.available, { r.latest, site + "/d", r.notes }), r.tooltip)
            << r.latest << (r.available ? "" : " (not available)");
}

TEST (UpdateBadge, IsALitKeyThatRefreshesFromTheChecker)
{
    Restored newer ("1.2.0", site + "/download", " Faster\n filter ");
    nolvui::panels::UpdateBadge badge (newer.checker);
    EXPECT_EQ (badge.getButtonText(), "UPDATE");
    EXPECT_TRUE ((bool) badge.getProperties()["panelButton"]);
    EXPECT_TRUE (badge.getToggleState());
    EXPECT_FALSE (badge.getClickingTogglesState());
    EXPECT_FALSE (badge.isVisible());   // hidden until the first refresh
    EXPECT_EQ (badge.getTooltip(), "");
    EXPECT_EQ (nolvui::panels::UpdateBadge::defaultBounds(), juce::Rectangle<int> (558, 60, 60, 16));

    badge.refresh();
    EXPECT_TRUE (badge.isVisible());
    EXPECT_EQ (badge.getTooltip(), "Version 1.2.0 available\nFaster filter");

    Restored same ("1.1.2", site + "/download", "x");
    nolvui::panels::UpdateBadge hidden (same.checker);
    hidden.setVisible (true);
    hidden.setTooltip ("stale");
    hidden.refresh();
    EXPECT_FALSE (hidden.isVisible());
    EXPECT_EQ (hidden.getTooltip(), "");
}

TEST (UpdateBadge, AClickOpensOnlyANewerVersionsAllowedLink)
{
    struct Row { const char* what; juce::String latest, url; bool opens; juce::String prefixAtClick; };
    const Row rows[] = {
        { "newer, allowed", "1.2.0", site + "/download/nolv-bass?v=1.2.0", true, site },
        { "characters a shell would act on", "1.2.0", site + "/$(id)`id`;x|y&z'\"", true, site },
        { "same version", "1.1.2", site + "/download", false, site },
        { "older", "1.0.0", site + "/download", false, site },
        { "link elsewhere (never restored)", "1.2.0", "https://elsewhere.example/d", false, site },
        // The result was valid when restored; the site changed before the click.
        { "link no longer on the site", "1.2.0", site + "/download", false, juce::String ("https://other.example") },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        RecordedLinks opened;
        Restored state (r.latest, r.url);
        nolvui::panels::UpdateBadge badge (state.checker);
        badge.refresh();
        ASSERT_TRUE (nolvupdate::UpdateChecker::setSiteUrlPrefix (r.prefixAtClick));

        badge.triggerClick();
        updatetest::pumpFor (20);

        EXPECT_EQ (opened.links, r.opens ? juce::StringArray { r.url } : juce::StringArray());
        EXPECT_TRUE (badge.getToggleState());   // a click never turns the key off
    }
}

// The default opener, as a click uses it: the desktop's opener gets the link as its one argument
// (no shell acts on it), in a session of its own with nothing of the host's open, and is left for
// nobody in the host to reap.
TEST (UpdateBadge, TheDefaultOpenerStartsTheDesktopsOpenerDetachedWithTheLinkAsOneArgument)
{
    EXPECT_TRUE ((bool) nolvui::panels::openInBrowser);
    openlinktest::FakeOpener fake;
    const auto marker = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("nolv-shell-ran-" + juce::Uuid().toString());
    const auto m = marker.getFullPathName();
    const juce::String link = site + "/x?a=$(touch " + m + ")&b=`touch " + m + "`;touch " + m + " \"quoted\" 'single'";
    const int hostFile = ::open ("/dev/zero", O_RDONLY);   // a descriptor of the host's
    nolvui::panels::openInBrowser (link);
    ::close (hostFile);

    const auto report = fake.waitForReport();
    ASSERT_TRUE (report.has_value()) << "the opener never ran";
    openlinktest::expectDetached (*report, link);
    EXPECT_NE (openlinktest::FakeOpener::zombieParent (report->pid), (int) ::getpid())
        << "the opener is left for the host to reap";
    EXPECT_EQ (openlinktest::FakeOpener::zombieChildren(), juce::String());
    EXPECT_FALSE (marker.exists());
}

TEST (UpdateNote, SitsCentredUnderTheBadgeInsideTheEditor)
{
    const auto badge = nolvui::panels::UpdateBadge::defaultBounds();
    struct Row { const char* what; float textW, textH; juce::Rectangle<int> badge; int editorW, editorH; juce::Rectangle<int> note; };
    const Row rows[] = {
        // width = ceil(text + 18) + 1, height = ceil(text + 12) + 1, centred on x 588, from y 80
        { "even width", 120.3f, 15.2f, badge, 1080, 904, { 518, 80, 140, 29 } },
        { "odd width", 119.5f, 15.0f, badge, 1080, 904, { 519, 80, 139, 28 } },
        { "whole sizes", 100.0f, 14.0f, badge, 1080, 904, { 529, 80, 119, 27 } },
        { "off the right edge", 200.0f, 15.0f, { 1050, 60, 60, 16 }, 1080, 904, { 861, 80, 219, 28 } },
        { "off the left edge", 200.0f, 15.0f, { 0, 60, 60, 16 }, 1080, 904, { 0, 80, 219, 28 } },
        { "off the bottom", 100.0f, 14.0f, { 558, 890, 60, 16 }, 1080, 904, { 529, 877, 119, 27 } },
        { "editor smaller than the note", 300.0f, 40.0f, badge, 100, 20, { 0, 0, 100, 20 } },
    };
    for (const auto& r : rows)
        EXPECT_EQ (nolvui::panels::UpdateNote::placement (r.textW, r.textH, r.badge, r.editorW, r.editorH), r.note) << r.what;
}

TEST (UpdateNote, ShowsUnderTheBadgeAndGoesOnAClickOrAfterItsTime)
{
    juce::Component editor;
    editor.setSize (1080, 904);
    nolvui::panels::UpdateNote note;
    editor.addChildComponent (note);
    juce::Component other;
    editor.addAndMakeVisible (other);   // in front of the note until it shows
    EXPECT_FALSE (note.isVisible());
    EXPECT_EQ (note.getText(), "");

    // The badge is hidden when nothing newer exists; the note still goes under its place.
    note.show (kUpToDate, nolvui::panels::UpdateBadge::defaultBounds());
    const auto layout = nolvui::tooltipLayout (kUpToDate);
    EXPECT_EQ (note.getBounds(), nolvui::panels::UpdateNote::placement (layout.getWidth(), layout.getHeight(),
                                                        nolvui::panels::UpdateBadge::defaultBounds(), 1080, 904));
    EXPECT_EQ (note.getBounds().getCentreX(), 588);
    EXPECT_EQ (note.getY(), 80);
    EXPECT_TRUE (note.isVisible());
    EXPECT_EQ (editor.getIndexOfChildComponent (&note), editor.getNumChildComponents() - 1);
    EXPECT_FALSE (note.hasKeyboardFocus (true));
    EXPECT_TRUE (note.isCountingDown());

    // Shown again while showing: new text, new size, the count restarts.
    note.show ("Version 1.2.0 available", nolvui::panels::UpdateBadge::defaultBounds());
    EXPECT_EQ (note.getText(), "Version 1.2.0 available");
    EXPECT_NE (note.getWidth(), nolvui::panels::UpdateNote::placement (layout.getWidth(), layout.getHeight(),
                                                       nolvui::panels::UpdateBadge::defaultBounds(), 1080, 904).getWidth());

    // A click hides it at once and nothing is left counting.
    const auto at = note.getLocalBounds().getCentre().toFloat();
    note.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                      &note, &note, juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false));
    EXPECT_FALSE (note.isVisible());
    EXPECT_FALSE (note.isCountingDown());

    // Left alone, it goes after 3.5 s, once.
    note.show (kUpToDate, nolvui::panels::UpdateBadge::defaultBounds());
    EXPECT_TRUE (updatetest::pumpUntil ([&] { return ! note.isVisible(); }, 20000));
    EXPECT_FALSE (note.isCountingDown());
}

TEST (UpdateNote, SaysWhatASuccessfulCheckFound)
{
    Restored newer ("1.2.0", site + "/d");
    EXPECT_EQ (nolvui::panels::UpdateNote::textFor (newer.checker), "Version 1.2.0 available");
    Restored same ("1.1.2", site + "/d");
    EXPECT_EQ (nolvui::panels::UpdateNote::textFor (same.checker), kUpToDate);
    Restored prerelease ("1.1.2-rc.1", site + "/d");
    EXPECT_EQ (nolvui::panels::UpdateNote::textFor (prerelease.checker), kUpToDate);
}

TEST (UpdateNote, LooksLikeATooltipAndTheBadgeLikeALitKey)
{
    Restored newer ("1.2.0", site + "/download", "Faster filter, twelve new basslines and a reworked reverb tail.");

    // The corner of an editor: dark panel and the editor's look-and-feel, the badge at its place,
    // the note under it.
    struct Scene final : juce::Component
    {
        Scene() { setLookAndFeel (&lnf); }
        ~Scene() override { setLookAndFeel (nullptr); }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff1e0604)); }
        nolvui::NolvLookAndFeel lnf;
    } scene;
    scene.setSize (1080, 904);
    nolvui::panels::UpdateBadge badge (newer.checker);
    scene.addChildComponent (badge);
    badge.setBounds (nolvui::panels::UpdateBadge::defaultBounds());
    badge.refresh();
    nolvui::panels::UpdateNote note;
    scene.addChildComponent (note);
    note.show (nolvui::panels::UpdateNote::textFor (newer.checker), badge.getBounds());

    const juce::Rectangle<int> corner (440, 20, 300, 110);
    editortest::writeSnapshot (scene.createComponentSnapshot (corner, true, 2.0f), "update-badge-and-note");

    // The note alone, on nothing: rounded corners clear, the panel and its outline in their colours.
    note.show (kUpToDate, badge.getBounds());
    const auto image = note.createComponentSnapshot (note.getLocalBounds());
    editortest::writeSnapshot (image, "update-note-up-to-date");
    const auto close = [] (juce::Colour c, juce::uint32 argb, int tol)
    {
        const juce::Colour e (argb);
        return std::abs (c.getRed() - e.getRed()) <= tol && std::abs (c.getGreen() - e.getGreen()) <= tol
            && std::abs (c.getBlue() - e.getBlue()) <= tol && std::abs (c.getAlpha() - e.getAlpha()) <= tol;
    };
    const int w = image.getWidth(), h = image.getHeight();
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 0x60);                                    // rounded off
    EXPECT_TRUE (close (image.getPixelAt (4, h / 2 + 8), 0xf2190808, 6));                  // the panel, left of the text
    const auto edge = image.getPixelAt (w / 2, 0);                                           // the outline's top run
    EXPECT_GT (edge.getRed(), 0xa0);
    EXPECT_LT (edge.getGreen(), 0x70);

    int inked = 0;   // the text in its light ink
    for (int y = 6; y < h - 6; ++y)
        for (int x = 9; x < w - 9; ++x)
            inked += image.getPixelAt (x, y).getBrightness() > 0.8f ? 1 : 0;
    EXPECT_GT (inked, 40);
}

TEST (UpdateNote, IsDrawnAndSizedAsTheLookAndFeelDrawsATooltip)
{
    // In the editor the note takes the editor's look-and-feel, as every tooltip does: the same
    // panel, and the text in the editor's own tooltip font and layout.
    struct Scene final : juce::Component
    {
        Scene() { setLookAndFeel (&lnf); }
        ~Scene() override { setLookAndFeel (nullptr); }
        nolvui::NolvLookAndFeel lnf;
    } scene;
    scene.setSize (1080, 904);
    nolvui::panels::UpdateNote note;
    scene.addChildComponent (note);

    for (const auto& text : { kUpToDate, juce::String ("Version 1.2.0 available") })
    {
        SCOPED_TRACE (text);
        note.show (text, nolvui::panels::UpdateBadge::defaultBounds());
        const auto size = nolvui::tooltipSize (text, scene.getLocalBounds());
        EXPECT_EQ (note.getWidth(), size.x);
        EXPECT_EQ (note.getHeight(), size.y);

        const auto painted = note.createComponentSnapshot (note.getLocalBounds());
        juce::Image tip (juce::Image::ARGB, note.getWidth(), note.getHeight(), true);
        {
            juce::Graphics g (tip);
            scene.lnf.drawTooltip (g, text, note.getWidth(), note.getHeight());
        }
        int differing = 0;
        for (int y = 0; y < tip.getHeight(); ++y)
            for (int x = 0; x < tip.getWidth(); ++x)
                differing += painted.getPixelAt (x, y) == tip.getPixelAt (x, y) ? 0 : 1;
        EXPECT_EQ (differing, 0) << "of " << tip.getWidth() * tip.getHeight() << " pixels";
    }
    editortest::writeSnapshot (note.createComponentSnapshot (note.getLocalBounds(), true, 2.0f), "update-note-in-the-editor-font");
}
