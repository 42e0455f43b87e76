// The editor as a host opens it: made by the plug-in's entry point, at its fixed size, painted,
// and closed again with the processor told first.
#include "tests/editor/EditorSupport.h"

TEST (EditorLifetime, TheEntryPointMakesAnEditorAtTheFixedSizeThatPaints)
{
    auto plugin = editortest::makePlugin();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1080);
    EXPECT_EQ (editor->getHeight(), 904);

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
    editortest::writeSnapshot (image, "editor-window");
    EXPECT_EQ (image.getWidth(), 1080);

    plugin->editorBeingDeleted (editor.get());
    editor.reset();
}
