// The editor as a host opens it: made by the plug-in's entry point, at its fixed size, painted,
// and closed again with the processor told first; opened and closed many times over; its scale at
// start; the update checker's change messages; the link hook; the on-screen keyboard's settings.
#include "tests/editor/EditorProbe.h"
#include "ui/editor/UiScale.h"
#include "ui/panels/OpenInBrowser.h"

using editortest::OpenEditor;

TEST (EditorLifetime, TheEntryPointMakesAnEditorAtTheFixedSizeThatPaints)
{
    auto plugin = editortest::makePlugin();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1080);
    EXPECT_EQ (editor->getHeight(), 904);
    EXPECT_FALSE (editor->isResizable());

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
    editortest::writeSnapshot (image, "editor-window");
    EXPECT_EQ (image.getWidth(), 1080);

    plugin->editorBeingDeleted (editor.get());
    editor.reset();
}

TEST (EditorLifetime, FiftyOpenAndCloseCyclesLeaveTheProcessorAsItWas)
{
    // Run under AddressSanitizer this also finds any use of a control after its attachment or
    // look-and-feel went, and any listener left behind.
    auto plugin = editortest::makePlugin();
    plugin->uiSettings().tab = 1;
    for (int i = 0; i < 50; ++i)
    {
        OpenEditor editor (*plugin);
        ASSERT_NE (editor.editor, nullptr);
        editor->selectTab (i % 4);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        editor.close();
        EXPECT_EQ (plugin->getActiveEditor(), nullptr);
        // A change message after closing reaches no dead editor.
        plugin->updateChecker().sendSynchronousChangeMessage();
    }
    EXPECT_EQ (plugin->uiSettings().tab, 1);   // the last page chosen (49 % 4)
}

TEST (EditorLifetime, TheStartScaleRule)
{
    using nolvui::editor::startScale;
    struct Case
    {
        const char* what;
        bool chosen;
        float stored;
        std::optional<int> height;
        std::optional<float> expected;
    };
    const Case cases[] = {
        { "chosen 1.0: untouched", true, 1.0f, 600, std::nullopt },
        { "chosen 1.5", true, 1.5f, 2000, 1.5f },
        { "chosen below the range", true, 0.1f, 2000, 0.25f },
        { "chosen above the range", true, 9.0f, 2000, 5.0f },
        { "chosen, not a number", true, std::numeric_limits<float>::quiet_NaN(), 2000, std::nullopt },
        { "chosen 0.9 on a tall screen", true, 0.9f, 2000, 0.9f },
        { "automatic, 943 high", false, 1.0f, 943, 0.9f },
        { "automatic, 944 high", false, 1.0f, 944, std::nullopt },
        { "automatic, 1 high", false, 1.0f, 1, 0.9f },
        { "automatic, empty user area", false, 1.0f, 0, std::nullopt },
        { "automatic, no display", false, 1.0f, std::nullopt, std::nullopt },
        { "automatic ignores a stored value", false, 2.0f, 1200, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (startScale (c.chosen, c.stored, c.height), c.expected) << c.what;
}

TEST (EditorLifetime, TheScaleAppliedFitsTheWorkArea)
{
    using nolvui::editor::fittedScale;
    using R = juce::Rectangle<int>;
    struct Case
    {
        const char* what;
        float wanted, host;
        std::optional<R> area;
        float applied;
    };
    const Case cases[] = {
        // 1280 x 1024: 100 % is the largest that fits (125 % is 1350 wide).
        { "1280x1024, 300 %", 3.0f, 1.0f, R (0, 0, 1280, 1024), 1.0f },
        { "1280x1024, 500 %", 5.0f, 1.0f, R (0, 0, 1280, 1024), 1.0f },
        { "1280x1024, 125 %", 1.25f, 1.0f, R (0, 0, 1280, 1024), 1.0f },
        { "1280x1024, 100 %", 1.0f, 1.0f, R (0, 0, 1280, 1024), 1.0f },
        { "1280x1024, 90 %", 0.9f, 1.0f, R (0, 0, 1280, 1024), 0.9f },
        { "1280x1024, 25 %", 0.25f, 1.0f, R (0, 0, 1280, 1024), 0.25f },
        { "1280x1024, a stored 80 % that fits stays", 0.8f, 1.0f, R (0, 0, 1280, 1024), 0.8f },
        // The frame above the canvas counts: 904 + 40 must fit the height.
        { "944 high: 100 % fits", 1.0f, 1.0f, R (0, 0, 1920, 944), 1.0f },
        { "943 high: 90 %", 1.0f, 1.0f, R (0, 0, 1920, 943), 0.9f },
        { "1366x768 less a 32 px panel: 75 %", 1.0f, 1.0f, R (0, 32, 1366, 736), 0.75f },
        { "1366x768, 90 % wanted: 75 %", 0.9f, 1.0f, R (0, 0, 1366, 768), 0.75f },
        { "1920x1050, 200 %", 2.0f, 1.0f, R (0, 30, 1920, 1050), 1.0f },
        { "2560x1440, 300 %: 150 %", 3.0f, 1.0f, R (0, 0, 2560, 1440), 1.5f },
        { "3840x2160, 500 %: 200 %", 5.0f, 1.0f, R (0, 0, 3840, 2160), 2.0f },
        { "3840x2160, 200 % fits", 2.0f, 1.0f, R (0, 0, 3840, 2160), 2.0f },
        // The host's own scale multiplies the window.
        { "host 2 on 2560x1440: 75 %", 1.0f, 2.0f, R (0, 0, 2560, 1440), 0.75f },
        { "host 2 on 1280x1024: 50 %", 1.0f, 2.0f, R (0, 0, 1280, 1024), 0.5f },
        { "host 1.5 on 3840x2160, 125 %", 1.25f, 1.5f, R (0, 0, 3840, 2160), 1.25f },
        // Nothing fits: the smallest listed scale; no screen known: as wanted.
        { "320x240", 1.0f, 1.0f, R (0, 0, 320, 240), 0.25f },
        { "no screen", 3.0f, 1.0f, std::nullopt, 3.0f },
        { "an empty work area", 3.0f, 1.0f, R(), 3.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (fittedScale (c.wanted, c.host, c.area), c.applied) << c.what;
}

TEST (EditorLifetime, OnASmallScreenTheWindowKeepsItsMenuOnScreenAndTheChoiceIsKept)
{
    const juce::Rectangle<int> screen (0, 0, 1280, 1024);
    editortest::ScopedWorkArea small (screen);
    auto plugin = editortest::makePlugin();
    const auto menuOnScreen = [&] (Editor& e)
    {
        auto* menu = EditorProbe::member (e, "menuButton");
        const auto shown = menu->getBounds().toFloat().transformedBy (e.getTransform());
        return screen.toFloat().contains (shown) && screen.toFloat().contains (e.getBoundsInParent().toFloat());
    };

    {
        OpenEditor editor (*plugin);
        // 300 % from the menu: the window stays at 100 %, the choice is kept as made.
        editor->applyMainMenuChoice (nolvui::editor::MainMenu::menuUiScaleFirst + 8);
        EXPECT_FLOAT_EQ (plugin->uiSettings().scale, 3.0f);
        EXPECT_TRUE (plugin->uiSettings().scaleChosen);
        EXPECT_FLOAT_EQ (editor->getUiScale(), 1.0f);
        EXPECT_EQ (editor->getTransform(), juce::AffineTransform::scale (1.0f));
        EXPECT_TRUE (menuOnScreen (*editor));
        // 90 % fits and is applied as chosen.
        editor->applyMainMenuChoice (nolvui::editor::MainMenu::menuUiScaleFirst + 3);
        EXPECT_FLOAT_EQ (editor->getUiScale(), 0.9f);
        editor->applyMainMenuChoice (nolvui::editor::MainMenu::menuUiScaleFirst + 10);
        EXPECT_FLOAT_EQ (plugin->uiSettings().scale, 5.0f);
        EXPECT_FLOAT_EQ (editor->getUiScale(), 1.0f);
        // A host scale of 2 on top: the UI scale gives way to 50 %; back to 1, back to 100 %.
        editor->setScaleFactor (2.0f);
        EXPECT_FLOAT_EQ (editor->getUiScale(), 0.5f);
        EXPECT_EQ (editor->getTransform(), juce::AffineTransform::scale (1.0f));
        editor->setScaleFactor (1.0f);
        EXPECT_FLOAT_EQ (editor->getUiScale(), 1.0f);
    }
    {
        // The next start with 500 % saved opens at 100 % again, and on a large screen at 500 %.
        OpenEditor again (*plugin);
        EXPECT_FLOAT_EQ (again->getUiScale(), 1.0f);
        EXPECT_TRUE (menuOnScreen (*again));
    }
    {
        editortest::ScopedWorkArea large (juce::Rectangle<int> (0, 0, 6000, 5000));
        OpenEditor onLarge (*plugin);
        EXPECT_FLOAT_EQ (onLarge->getUiScale(), 5.0f);
    }
    // Nothing chosen, on a 1366 x 768 laptop: the automatic 90 % would not fit either: 75 %.
    editortest::ScopedWorkArea laptop (juce::Rectangle<int> (0, 0, 1366, 768));
    plugin->uiSettings().scaleChosen = false;
    plugin->uiSettings().scale = 1.0f;
    OpenEditor onLaptop (*plugin);
    EXPECT_FLOAT_EQ (onLaptop->getUiScale(), 0.75f);
    EXPECT_FALSE (plugin->uiSettings().scaleChosen);
}

TEST (EditorLifetime, TheEditorAppliesTheChosenScaleAndStoresNothing)
{
    editortest::ScopedWorkArea large (juce::Rectangle<int> (0, 0, 12000, 10000));
    auto plugin = editortest::makePlugin();
    plugin->uiSettings().scaleChosen = true;
    struct Case
    {
        float stored, applied;
    };
    for (const auto& c : { Case { 1.0f, 1.0f }, Case { 0.1f, 0.25f }, Case { 9.0f, 5.0f }, Case { 1.25f, 1.25f } })
    {
        plugin->uiSettings().scale = c.stored;
        OpenEditor editor (*plugin);
        EXPECT_FLOAT_EQ (editor->getUiScale(), c.applied);
        EXPECT_EQ (editor->getTransform(), juce::AffineTransform::scale (c.applied)) << c.stored;
        EXPECT_EQ (editor->getLocalBounds(), juce::Rectangle<int> (0, 0, 1080, 904));
        EXPECT_EQ (plugin->uiSettings().scale, c.stored);
        EXPECT_TRUE (plugin->uiSettings().scaleChosen);

        // A Linux host sets its own scale after construction; the UI scale stays on top of it.
        editor->setScaleFactor (2.0f);
        EXPECT_EQ (editor->getTransform(), juce::AffineTransform::scale (2.0f * c.applied));
        editor->setScaleFactor (1.0f);
        EXPECT_EQ (editor->getTransform(), juce::AffineTransform::scale (c.applied));
        EXPECT_FLOAT_EQ (editor->getUiScale(), c.applied);
    }
}

TEST (EditorLifetime, TheLinkHookIsReplaceable)
{
    auto plugin = editortest::makePlugin();
    OpenEditor editor (*plugin);
    const auto saved = nolvui::panels::openInBrowser;
    juce::StringArray opened;
    nolvui::panels::openInBrowser = [&] (const juce::String& link) { opened.add (link); };
    nolvui::panels::openInBrowser ("https://tolm.example/nolvbass");
    nolvui::panels::openInBrowser = saved;
    EXPECT_EQ (opened, juce::StringArray ("https://tolm.example/nolvbass"));
    ASSERT_TRUE (saved != nullptr);
}

TEST (EditorLifetime, TheKeyboardPlaysTheSixOctavesFromC0)
{
    auto plugin = editortest::makePlugin();
    OpenEditor editor (*plugin);
    auto& keyboard = EditorProbe::keyboard (*editor);
    EXPECT_EQ (keyboard.getRangeStart(), 12);
    EXPECT_EQ (keyboard.getRangeEnd(), 84);
    EXPECT_EQ (keyboard.getLowestVisibleKey(), 12);
    EXPECT_EQ (keyboard.getOctaveForMiddleC(), 4);
    EXPECT_EQ (keyboard.getBounds(), juce::Rectangle<int> (24, 663, 1032, 205));
    EXPECT_FLOAT_EQ (keyboard.getKeyWidth(), 24.0f);
    EXPECT_EQ (keyboard.findColour (juce::MidiKeyboardComponent::whiteNoteColourId), juce::Colour (0xffe6d8c4));
    // The whole range fits: the last key ends inside the keyboard, so no scrolling is needed.
    EXPECT_LE (keyboard.getRectangleForKey (84).getRight(), (float) keyboard.getWidth());
}
