// The MENU key's menu: its items for a factory, a user and no current preset, the UI scale items
// (ticks, the transform, what a later editor opens at), the links, the INIT reset, the about
// panel, the manual update check against a local stand-in site, and the menu shown for real and
// photographed over the editor.
#include "tests/StateTestSupport.h"
#include "tests/update/UpdateTestSupport.h"
#include "tests/editor/MenuProbe.h"
#include "tests/ProcessorProbe.h"
#include "ui/panels/OpenInBrowser.h"

using editortest::OpenEditor;
using menutest::MenuRow;

namespace
{
// The main level without the UI scale submenu's items, as (id, text).
std::vector<std::pair<int, juce::String>> mainItems (Editor& e)
{
    std::vector<std::pair<int, juce::String>> items;
    for (const auto& r : menutest::rowsOf (e.buildMainMenu()))
    {
        EXPECT_TRUE (r.enabled || r.text == "-") << r.text;
        EXPECT_FALSE (r.ticked) << r.text;
        items.emplace_back (r.id, r.header ? "# " + r.text : (r.submenu ? "> " + r.text : r.text));
    }
    return items;
}

std::vector<std::pair<int, juce::String>> expectedItems (bool withDelete)
{
    std::vector<std::pair<int, juce::String>> items = {
        { 0, "# NOLV BASS SYNTH" }, { 1, "About..." }, { 6, "Check for updates" }, { 0, "-" }, { 20, "Save Preset As..." },
    };
    if (withDelete)
        items.emplace_back (21, "Delete Current Preset");
    for (const auto& more : std::vector<std::pair<int, juce::String>> {
             { 30, "Copy Patch" }, { 31, "Paste Patch" }, { 0, "-" }, { 10, "Reset to INIT Patch" }, { 0, "-" },
             { 2, "Visit Website" }, { 3, "More Tolm Plugins" }, { 4, "Help & FAQ" }, { 0, "-" }, { 0, "> UI Scale" } })
        items.push_back (more);
    return items;
}

juce::StringArray tickedScales (Editor& e)
{
    juce::StringArray ticked;
    const auto menu = e.buildMainMenu();
    const auto* scales = menutest::subMenuOf (menu, "UI Scale");
    if (scales == nullptr)
        return { "no submenu" };
    for (const auto& r : menutest::rowsOf (*scales))
        if (r.ticked)
            ticked.add (r.text);
    return ticked;
}

const juce::String kUpToDate = juce::String (juce::CharPointer_UTF8 ("You\xe2\x80\x99re up to date"));
} // namespace

TEST (MainMenu, ItemsForAFactoryAUserAndNoCurrentPreset)
{
    statetest::ScratchDataFolder data;
    auto plugin = editortest::makePlugin();
    auto& p = *plugin;
    OpenEditor editor (p);

    p.selectPreset (3);
    EXPECT_EQ (mainItems (*editor), expectedItems (false));

    ASSERT_TRUE (p.saveUserPreset ("Mine"));
    EXPECT_TRUE (ProcessorProbe::presets (p)[(size_t) ProcessorProbe::currentPreset (p).index()].isUser);
    EXPECT_EQ (mainItems (*editor), expectedItems (true));

    statetest::restoreWithGonePreset (p, "Gone Bass");
    EXPECT_EQ (mainItems (*editor), expectedItems (false));

    // The scale submenu: eleven items, 100 + k for kUiScalePcts[k].
    const auto menu = editor->buildMainMenu();
    const auto* scales = menutest::subMenuOf (menu, "UI Scale");
    ASSERT_NE (scales, nullptr);
    const auto rows = menutest::rowsOf (*scales);
    const char* const texts[] = { "25%", "50%", "75%", "90%", "100%", "125%", "150%", "200%", "300%", "400%", "500%" };
    ASSERT_EQ (rows.size(), std::size (texts));
    for (size_t k = 0; k < rows.size(); ++k)
    {
        EXPECT_EQ (rows[k].id, 100 + (int) k);
        EXPECT_EQ (rows[k].text, texts[k]);
        EXPECT_TRUE (rows[k].enabled);
    }
}

TEST (MainMenu, AChosenScaleScalesTheEditorIsTickedAndOpensTheNextEditor)
{
    auto plugin = editortest::makePlugin();
    auto& p = *plugin;
    {
        // On a 1280 x 1024 screen 300 % cannot be shown: the menu ticks the 100 % the window has.
        editortest::ScopedWorkArea small (juce::Rectangle<int> (0, 0, 1280, 1024));
        OpenEditor editor (p);
        editor->applyMainMenuChoice (nolvui::editor::MainMenu::menuUiScaleFirst + 8);
        EXPECT_FLOAT_EQ (p.uiSettings().scale, 3.0f);
        EXPECT_EQ (tickedScales (*editor), juce::StringArray { "100%" });
        editor->applyMainMenuChoice (nolvui::editor::MainMenu::menuUiScaleFirst + 4);
    }
    // A screen that holds even 500 %.
    editortest::ScopedWorkArea large (juce::Rectangle<int> (0, 0, 6000, 5000));
    {
        OpenEditor editor (p);
        EXPECT_EQ (tickedScales (*editor), juce::StringArray { "100%" });
        editor->applyMainMenuChoice (nolvui::editor::MainMenu::menuUiScaleFirst + 5);
        EXPECT_FLOAT_EQ (editor->getUiScale(), 1.25f);
        EXPECT_EQ (editor->getTransform(), juce::AffineTransform::scale (1.25f));
        EXPECT_EQ (editor->getWidth(), 1080);
        EXPECT_EQ (editor->getHeight(), 904);
        EXPECT_FLOAT_EQ (p.uiSettings().scale, 1.25f);
        EXPECT_TRUE (p.uiSettings().scaleChosen);
        EXPECT_EQ (tickedScales (*editor), juce::StringArray { "125%" });

        editor->applyMainMenuChoice (nolvui::editor::MainMenu::menuUiScaleFirst + 10);
        EXPECT_FLOAT_EQ (editor->getUiScale(), 5.0f);
        editor->applyMainMenuChoice (nolvui::editor::MainMenu::menuUiScaleFirst);
        EXPECT_FLOAT_EQ (editor->getUiScale(), 0.25f);
        editor->applyMainMenuChoice (nolvui::editor::MainMenu::menuUiScaleFirst + 5);
    }
    {
        OpenEditor again (p);
        EXPECT_FLOAT_EQ (again->getUiScale(), 1.25f);
        EXPECT_EQ (tickedScales (*again), juce::StringArray { "125%" });
    }
    // A chosen scale between the items ticks none; 0.9 ticks 90%.
    for (const auto& [stored, ticked] : { std::pair<float, juce::StringArray> { 0.8f, {} },
                                          std::pair<float, juce::StringArray> { 0.9f, { "90%" } } })
    {
        p.uiSettings().scale = stored;
        OpenEditor other (p);
        EXPECT_EQ (tickedScales (*other), ticked) << stored;
    }
    // The choice is saved with the plug-in state.
    p.uiSettings().scale = 1.0f;
    {
        OpenEditor editor (p);
        editor->applyMainMenuChoice (nolvui::editor::MainMenu::menuUiScaleFirst + 7);
    }
    auto restored = editortest::makePlugin();
    statetest::restore (*restored, statetest::save (p));
    EXPECT_FLOAT_EQ (restored->uiSettings().scale, 2.0f);
    EXPECT_TRUE (restored->uiSettings().scaleChosen);
}

TEST (MainMenu, LinksGoThroughTheEditorsShellFreeOpener)
{
    auto plugin = editortest::makePlugin();
    OpenEditor editor (*plugin);
    juce::StringArray opened;
    const auto saved = nolvui::panels::openInBrowser;
    nolvui::panels::openInBrowser = [&] (const juce::String& link) { opened.add (link); };
    for (const int id : { (int) nolvui::editor::MainMenu::menuWebsite, (int) nolvui::editor::MainMenu::menuMorePlugins, (int) nolvui::editor::MainMenu::menuHelp, 5, 7, 99, 111 })
        editor->applyMainMenuChoice (id);
    nolvui::panels::openInBrowser = saved;

    const juce::String site = nolvupdate::UpdateChecker::siteUrlPrefix();
    EXPECT_EQ (opened, (juce::StringArray { site, site + "/plugins", site + "/nolvbass#faq" }));
}

TEST (MainMenu, ResetToInitAndTheAboutPanel)
{
    auto plugin = editortest::makePlugin();
    auto& p = *plugin;
    OpenEditor editor (p);
    auto& e = *editor;

    p.selectPreset (9);
    statetest::setPlain (p, "cutoff", 4321.0f);
    e.applyMainMenuChoice (nolvui::editor::MainMenu::menuResetInit);
    EXPECT_EQ (ProcessorProbe::currentPreset (p).index(), 0);
    EXPECT_EQ (ProcessorProbe::presets (p)[0].name, "INIT");
    EXPECT_NEAR (statetest::plain (p, "cutoff"), 800.0f, 0.01f);

    auto& about = MenuProbe::aboutPanel (e);
    EXPECT_FALSE (about.isVisible());
    e.applyMainMenuChoice (nolvui::editor::MainMenu::menuAbout);
    EXPECT_TRUE (about.isVisible());
    EXPECT_EQ (about.getBounds(), e.getLocalBounds());
    // In front of every child but the tooltip window, which always stays on top.
    for (int i = e.getIndexOfChildComponent (&about) + 1; i < e.getNumChildComponents(); ++i)
        EXPECT_TRUE (e.getChildComponent (i)->isAlwaysOnTop()) << e.getChildComponent (i)->getName();
}

TEST (MainMenu, AManualCheckShowsItsOutcomeUnderTheBadgeAndAFailureShowsNothing)
{
    updatetest::ScratchSettings settings;
    auto plugin = editortest::makePlugin();
    auto& p = *plugin;
    OpenEditor editor (p);
    auto& e = *editor;
    auto& checker = p.updateChecker();
    auto& note = MenuProbe::updateNote (e);

    // A fetch that cannot start ends at once as a failure: no note.
    auto tuning = updatetest::testTuning();
    tuning.startThread = [] (std::function<void()>) { return false; };
    checker.setTuning (tuning);
    e.applyMainMenuChoice (nolvui::editor::MainMenu::menuCheckUpdates);
    menutest::pump();
    EXPECT_FALSE (note.isVisible());
    EXPECT_TRUE (note.getText().isEmpty());

    checker.setTuning (updatetest::testTuning());
    struct Case
    {
        const char* mode;
        juce::String text;
    };
    const Case cases[] = { { "uptodate", kUpToDate }, { "older", kUpToDate }, { "ok", "Version 1.2.0 available" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        updatetest::VersionServer server (c.mode);
        ASSERT_TRUE (server.running());
        ASSERT_TRUE (nolvupdate::UpdateChecker::setSiteUrlPrefix (server.prefix()));
        note.setVisible (false);
        // Asked twice while the first is under way: one fetch, one answer.
        e.applyMainMenuChoice (nolvui::editor::MainMenu::menuCheckUpdates);
        EXPECT_TRUE (checker.isFetching());
        e.applyMainMenuChoice (nolvui::editor::MainMenu::menuCheckUpdates);
        ASSERT_TRUE (menutest::pumpUntil ([&] { return ! checker.isFetching() && note.isVisible(); }, 20000));
        EXPECT_EQ (note.getText(), c.text);
        EXPECT_EQ (server.requests().size(), 1u);
    }
}

TEST (MainMenu, ShownOverTheEditorAndChosenWithTheKeys)
{
    auto plugin = editortest::makePlugin();
    OpenEditor editor (*plugin);
    auto& e = *editor;
    e.setTopLeftPosition (0, 0);
    e.addToDesktop (0);
    e.setVisible (true);
    // Until the editor's first poll has lit the filter keys (the envelope views, polled on timers
    // started before the editor's, have drawn theirs by then): the picture below is the editor
    // as it settles, not its first frame.
    ASSERT_TRUE (menutest::pumpUntil ([&] { return MenuProbe::filterLp (e).getToggleState() || MenuProbe::filterHp (e).getToggleState(); }));

    // Nothing is pumped while the menu is open: with no window manager this process is never the
    // active application, and a menu's timer closes itself when it sees that. The menu is made,
    // shown, photographed and driven synchronously.
    e.showMainMenu();
    ASSERT_FALSE (menutest::menuWindows().empty());
    juce::Component::SafePointer<juce::Component> menu (menutest::menuWindows().front());

    // Attached to the MENU key: it opens just under or over the key.
    const auto key = MenuProbe::menuButton (e).getScreenBounds();
    const auto shown = menu->getScreenBounds();
    EXPECT_TRUE (shown.getY() >= key.getBottom() - 2 || shown.getBottom() <= key.getY() + 2);
    EXPECT_LT (std::abs (shown.getX() - key.getX()), 40);

    // The editor with the open menus on top, as the user sees it.
    auto photograph = [&] (const juce::String& name) {
        juce::Image picture (juce::Image::RGB, e.getWidth(), e.getHeight(), true);
        juce::Graphics g (picture);
        g.drawImageAt (editortest::snapshot (e), 0, 0);
        for (auto* m : menutest::menuWindows())
        {
            const auto at = m->getScreenPosition() - e.getScreenPosition();
            g.drawImageAt (m->createComponentSnapshot (m->getLocalBounds()), at.x, at.y);
        }
        editortest::writeSnapshot (picture, name);
    };
    photograph ("main-menu-open");

    // Up from nothing reaches the last item, "UI Scale"; Right opens it with 100% ticked.
    menu->keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    ASSERT_EQ (menutest::menuWindows().size(), 2u);
    photograph ("main-menu-ui-scale");
    menutest::menuWindows().back()->keyPressed (juce::KeyPress (juce::KeyPress::leftKey));
    ASSERT_EQ (menutest::menuWindows().size(), 1u);

    // Down wraps round to the first item ("About..."); Return picks it.
    ASSERT_NE (menu, nullptr);
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (menutest::pumpUntil ([&] { return MenuProbe::aboutPanel (e).isVisible(); }, 3000));
    menutest::closeDialogs();
}
