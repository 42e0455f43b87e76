// Saving, replacing and deleting user presets through the editor's dialogs, in a scratch data
// folder: the proposed name, the replace question (asked only for the very same file, so "Bass"
// and "bass" are two presets on Linux), blank and unusable names, failures reported with the
// entry kept, and the preset that takes a deleted one's place.
#include "tests/StateTestSupport.h"
#include "tests/editor/MenuProbe.h"
#include "tests/ProcessorProbe.h"

using editortest::OpenEditor;

namespace
{
struct Fixture
{
    Fixture() : plugin (editortest::makePlugin()), editor (*plugin)
    {
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        menutest::pump();
    }
    ~Fixture() { menutest::closeDialogs(); }

    nolvprocessor::NolvBassSynthAudioProcessor& p() { return *plugin; }
    Editor& e() { return *editor; }
    juce::File fileOf (const juce::String& fileName) const { return data.presetFolder().getChildFile (fileName); }

    // Types a name into the save dialog and presses Save.
    void saveAs (const juce::String& name)
    {
        e().savePresetPrompt();
        auto* dialog = menutest::frontDialog();
        ASSERT_NE (dialog, nullptr);
        dialog->getTextEditor ("name")->setText (name);
        ASSERT_TRUE (menutest::press (*dialog, "Save"));
    }

    int userEntriesNamed (const juce::String& name) const
    {
        int n = 0;
        for (const auto& pr : ProcessorProbe::presets (*plugin))
            n += pr.isUser && pr.name == name ? 1 : 0;
        return n;
    }

    statetest::ScratchDataFolder data;   // first, so the plug-in lists this folder
    std::unique_ptr<nolvprocessor::NolvBassSynthAudioProcessor> plugin;
    OpenEditor editor;
};
} // namespace

TEST (PresetFiles, SaveProposesTheCurrentNameAndAsksBeforeReplacing)
{
    Fixture f;
    auto& p = f.p();
    p.selectPreset (3);
    const auto factoryName = ProcessorProbe::presets (p)[3].name;

    f.e().applyMainMenuChoice (nolvui::editor::MainMenu::menuSavePreset);
    auto* dialog = menutest::frontDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Save Preset");
    EXPECT_EQ (dialog->getTextEditorContents ("name"), factoryName);
    EXPECT_EQ (menutest::buttonsOf (*dialog), juce::StringArray ({ "Save", "Cancel" }));
    editortest::writeSnapshot (dialog->createComponentSnapshot (dialog->getLocalBounds()), "preset-save-dialog");
    statetest::setPlain (p, "cutoff", 1111.0f);
    ASSERT_TRUE (menutest::press (*dialog, "Save"));

    const auto file = f.fileOf (factoryName + ".nolvpreset");
    ASSERT_TRUE (file.existsAsFile());
    ASSERT_GE (ProcessorProbe::currentPreset (p).index(), ProcessorProbe::factoryCount (p));
    const auto& saved = ProcessorProbe::presets (p)[(size_t) ProcessorProbe::currentPreset (p).index()];
    EXPECT_TRUE (saved.isUser);
    EXPECT_EQ (saved.name, factoryName);
    EXPECT_EQ (saved.category, "User");
    EXPECT_EQ (saved.file, file);
    const auto firstText = file.loadFileAsString();

    // The same name again: the question, and Cancel (or Escape) writes nothing.
    statetest::setPlain (p, "cutoff", 2222.0f);
    for (const bool escape : { false, true })
    {
        f.e().savePresetPrompt();
        dialog = menutest::frontDialog();
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (dialog->getTextEditorContents ("name"), factoryName);   // the user preset's own name now
        ASSERT_TRUE (menutest::press (*dialog, "Save"));
        auto* question = menutest::frontDialog();
        ASSERT_NE (question, nullptr);
        EXPECT_EQ (question->getName(), "Replace Preset?");
        EXPECT_EQ (menutest::buttonsOf (*question), juce::StringArray ({ "Replace", "Cancel" }));
        if (! escape)
            editortest::writeSnapshot (question->createComponentSnapshot (question->getLocalBounds()), "preset-replace-question");
        ASSERT_TRUE (escape ? menutest::pressKey (*question, juce::KeyPress::escapeKey) : menutest::press (*question, "Cancel"));
        EXPECT_EQ (file.loadFileAsString(), firstText);
    }

    // Replace: the file holds the new sound and there is still one entry.
    f.saveAs (factoryName);
    auto* question = menutest::frontDialog();
    ASSERT_NE (question, nullptr);
    ASSERT_TRUE (menutest::press (*question, "Replace"));
    EXPECT_NE (file.loadFileAsString(), firstText);
    EXPECT_EQ (f.userEntriesNamed (factoryName), 1);

    // Another instance lists the folder as it now is and loads the file.
    auto reader = editortest::makePlugin();
    int listed = -1;
    for (int i = ProcessorProbe::factoryCount (*reader); i < (int) ProcessorProbe::presets (*reader).size(); ++i)
        if (ProcessorProbe::presets (*reader)[(size_t) i].name == factoryName)
            listed = i;
    ASSERT_GE (listed, 0);
    ASSERT_TRUE (reader->selectPreset (listed));
    EXPECT_NEAR (statetest::plain (*reader, "cutoff"), 2222.0f, 0.05f);
}

TEST (PresetFiles, NamesDifferingInLetterCaseAreTwoPresets)
{
    Fixture f;
    auto& p = f.p();
    statetest::setPlain (p, "cutoff", 300.0f);
    f.saveAs ("bass");
    statetest::setPlain (p, "cutoff", 600.0f);
    f.saveAs ("Bass");   // no question: another file on this file system
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_TRUE (f.fileOf ("bass.nolvpreset").existsAsFile());
    EXPECT_TRUE (f.fileOf ("Bass.nolvpreset").existsAsFile());
    EXPECT_EQ (f.userEntriesNamed ("bass"), 1);
    EXPECT_EQ (f.userEntriesNamed ("Bass"), 1);
    EXPECT_EQ (ProcessorProbe::presets (p)[(size_t) ProcessorProbe::currentPreset (p).index()].name, "Bass");

    // The very same name asks.
    f.saveAs ("bass");
    auto* question = menutest::frontDialog();
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->getName(), "Replace Preset?");
    ASSERT_TRUE (menutest::press (*question, "Replace"));
    EXPECT_EQ (ProcessorProbe::presets (p)[(size_t) ProcessorProbe::currentPreset (p).index()].name, "bass");
    EXPECT_EQ (f.userEntriesNamed ("bass"), 1);
    EXPECT_EQ (f.userEntriesNamed ("Bass"), 1);
}

TEST (PresetFiles, BlankAndUnusableNamesAndAFailedSave)
{
    Fixture f;
    auto& p = f.p();
    const auto count = ProcessorProbe::presets (p).size();

    // Nothing typed, or only blanks: nothing saved, nothing asked.
    for (const auto* blank : { "", "   ", "\t " })
    {
        f.saveAs (blank);
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
        EXPECT_EQ (ProcessorProbe::presets (p).size(), count);
    }
    EXPECT_FALSE (f.data.presetFolder().exists());

    // Characters a file name cannot hold: the legal form on disk, the typed name in the list.
    f.saveAs ("  Low/End: \"Sub\"  ");
    ASSERT_EQ (ProcessorProbe::presets (p).size(), count + 1);
    EXPECT_EQ (ProcessorProbe::presets (p).back().name, "Low/End: \"Sub\"");
    EXPECT_TRUE (ProcessorProbe::presets (p).back().file.existsAsFile());
    EXPECT_EQ (ProcessorProbe::presets (p).back().file.getParentDirectory(), f.data.presetFolder());

    // A folder where the file should go: the save fails and says so; the list is as it was.
    f.fileOf ("Stuck.nolvpreset").createDirectory();
    const int current = ProcessorProbe::currentPreset (p).index();
    f.saveAs ("Stuck");
    auto* notice = menutest::frontDialog();
    ASSERT_NE (notice, nullptr);
    EXPECT_EQ (notice->getName(), "Preset Not Saved");
    editortest::writeSnapshot (notice->createComponentSnapshot (notice->getLocalBounds()), "preset-save-failed");
    ASSERT_TRUE (menutest::press (*notice, "OK"));
    EXPECT_EQ (ProcessorProbe::presets (p).size(), count + 1);
    EXPECT_EQ (ProcessorProbe::currentPreset (p).index(), current);
    EXPECT_EQ (f.userEntriesNamed ("Stuck"), 0);
}

TEST (PresetFiles, AnUnlistedSoundProposesItsNameAndAClosedEditorSavesNothing)
{
    Fixture f;
    auto& p = f.p();
    statetest::restoreWithGonePreset (p, "Gone Away");
    f.e().savePresetPrompt();
    auto* dialog = menutest::frontDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getTextEditorContents ("name"), "Gone Away");
    ASSERT_TRUE (menutest::press (*dialog, "Cancel"));

    statetest::restoreWithGonePreset (p, {});
    f.e().savePresetPrompt();
    dialog = menutest::frontDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getTextEditorContents ("name"), "");
    dialog->getTextEditor ("name")->setText ("Late");
    f.editor.close();
    ASSERT_TRUE (menutest::press (*dialog, "Save"));
    EXPECT_FALSE (f.fileOf ("Late.nolvpreset").exists());
    EXPECT_EQ (f.userEntriesNamed ("Late"), 0);
}

TEST (PresetFiles, DeletingLoadsThePresetThatTakesItsPlace)
{
    Fixture f;
    auto& p = f.p();
    const float cutoffs[] = { 1000.0f, 2000.0f, 3000.0f };
    const char* const names[] = { "One", "Two", "Three" };
    for (int i = 0; i < 3; ++i)
    {
        statetest::setPlain (p, "cutoff", cutoffs[i]);
        f.saveAs (names[i]);
    }
    const int first = ProcessorProbe::factoryCount (p);
    ASSERT_EQ ((int) ProcessorProbe::presets (p).size(), first + 3);

    // A factory preset current: nothing to delete.
    p.selectPreset (2);
    f.e().applyMainMenuChoice (nolvui::editor::MainMenu::menuDeletePreset);
    EXPECT_EQ ((int) ProcessorProbe::presets (p).size(), first + 3);

    // The middle one: the next takes its place and sounds.
    ASSERT_TRUE (p.selectPreset (first + 1));
    f.e().applyMainMenuChoice (nolvui::editor::MainMenu::menuDeletePreset);
    EXPECT_FALSE (f.fileOf ("Two.nolvpreset").exists());
    EXPECT_EQ (f.userEntriesNamed ("Two"), 0);
    EXPECT_EQ (ProcessorProbe::currentPreset (p).index(), first + 1);
    EXPECT_EQ (ProcessorProbe::presets (p)[(size_t) ProcessorProbe::currentPreset (p).index()].name, "Three");
    EXPECT_NEAR (statetest::plain (p, "cutoff"), 3000.0f, 0.05f);

    // The last one: the new last entry.
    f.e().applyMainMenuChoice (nolvui::editor::MainMenu::menuDeletePreset);
    EXPECT_EQ (ProcessorProbe::currentPreset (p).index(), first);
    EXPECT_EQ (ProcessorProbe::presets (p)[(size_t) ProcessorProbe::currentPreset (p).index()].name, "One");
    EXPECT_NEAR (statetest::plain (p, "cutoff"), 1000.0f, 0.05f);

    // The only user preset: the last factory preset, loaded.
    f.e().applyMainMenuChoice (nolvui::editor::MainMenu::menuDeletePreset);
    EXPECT_EQ ((int) ProcessorProbe::presets (p).size(), first);
    EXPECT_EQ (ProcessorProbe::currentPreset (p).index(), first - 1);
    EXPECT_FALSE (ProcessorProbe::presets (p)[(size_t) ProcessorProbe::currentPreset (p).index()].isUser);
    auto factory = editortest::makePlugin();
    factory->selectPreset (first - 1);
    EXPECT_NEAR (statetest::plain (p, "cutoff"), statetest::plain (*factory, "cutoff"), 0.05f);
    for (const auto& r : menutest::rowsOf (f.e().buildMainMenu()))
        EXPECT_NE (r.id, nolvui::editor::MainMenu::menuDeletePreset);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);   // no question, no notice
}

TEST (PresetFiles, AFileThatCannotBeDeletedKeepsItsEntryAndSaysSo)
{
    Fixture f;
    auto& p = f.p();
    f.saveAs ("Held");
    const int held = ProcessorProbe::currentPreset (p).index();
    const auto file = ProcessorProbe::presets (p)[(size_t) held].file;
    // Something that is not a file now stands at the preset's path.
    ASSERT_TRUE (file.deleteFile());
    ASSERT_TRUE (file.createDirectory());

    f.e().applyMainMenuChoice (nolvui::editor::MainMenu::menuDeletePreset);
    auto* notice = menutest::frontDialog();
    ASSERT_NE (notice, nullptr);
    EXPECT_EQ (notice->getName(), "Preset Not Deleted");
    editortest::writeSnapshot (notice->createComponentSnapshot (notice->getLocalBounds()), "preset-delete-failed");
    ASSERT_TRUE (menutest::press (*notice, "OK"));
    EXPECT_TRUE (file.isDirectory());
    EXPECT_EQ (ProcessorProbe::currentPreset (p).index(), held);
    EXPECT_EQ (f.userEntriesNamed ("Held"), 1);

    // Already gone from the disk: the entry goes without a word.
    ASSERT_TRUE (file.deleteRecursively());
    f.e().applyMainMenuChoice (nolvui::editor::MainMenu::menuDeletePreset);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_EQ (f.userEntriesNamed ("Held"), 0);
}
