// The editor as a host opens it: made by the plug-in's entry point, at its fixed size, painted,
// and closed again with the processor told first; opened and closed many times over; its scale at
// start; the update checker's change messages; the link hook; the on-screen keyboard's settings.
#include "tests/editor/EditorProbe.h"
#include "ui/editor/UiScale.h"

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
    plugin->uiTab = 1;
    for (int i = 0; i < 50; ++i)
    {
        OpenEditor editor (*plugin);
        ASSERT_NE (editor.editor, nullptr);
        editor->selectTab (i % 4);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        editor.close();
        EXPECT_EQ (plugin->getActiveEditor(), nullptr);
        // A change message after closing reaches no dead editor.
        plugin->updateChecker->sendSynchronousChangeMessage();
    }
    EXPECT_EQ (plugin->uiTab, 1);   // the last page chosen (49 % 4)
}

TEST (EditorLifetime, TheStartScaleRule)
{
    using nolvuiscale::startScale;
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

TEST (EditorLifetime, TheEditorAppliesTheChosenScaleAndStoresNothing)
{
    auto plugin = editortest::makePlugin();
    plugin->uiScaleChosen = true;
    struct Case
    {
        float stored, applied;
    };
    for (const auto& c : { Case { 1.0f, 1.0f }, Case { 0.1f, 0.25f }, Case { 9.0f, 5.0f }, Case { 1.25f, 1.25f } })
    {
        plugin->uiScale = c.stored;
        OpenEditor editor (*plugin);
        EXPECT_FLOAT_EQ (editor->getUiScale(), c.applied);
        EXPECT_EQ (editor->getTransform(), juce::AffineTransform::scale (c.applied)) << c.stored;
        EXPECT_EQ (editor->getLocalBounds(), juce::Rectangle<int> (0, 0, 1080, 904));
        EXPECT_EQ (plugin->uiScale, c.stored);
        EXPECT_TRUE (plugin->uiScaleChosen);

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
    const auto saved = Editor::openInBrowser;
    juce::StringArray opened;
    Editor::openInBrowser = [&] (const juce::String& link) { opened.add (link); };
    Editor::openInBrowser ("https://tolm.example/nolvbass");
    Editor::openInBrowser = saved;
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
