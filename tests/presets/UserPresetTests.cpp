// User preset files and preset selection: saving, replacing, file names, the start-up listing,
// loading a user preset, failures reported by saving, and damaged preset files.
#include "tests/StateTestSupport.h"
#include "presets/UserPresets.h"
#include "tests/ProcessorProbe.h"
#include "tests/ClipDocumentProbe.h"

#include <fstream>

using namespace statetest;

namespace
{
// Gives null when the file is missing or does not parse, so callers test the pointer before
// reading attributes from it.
std::unique_ptr<juce::XmlElement> readXml (const juce::File& f)
{
    return juce::parseXML (f);
}

// A preset file written straight from a tree, the way another instance would have saved it.
juce::File writePreset (const juce::File& folder, const juce::String& fileName, const juce::ValueTree& tree)
{
    // The preset folder does not exist until something creates it, and the file write below needs
    // its parent folder.
    folder.createDirectory();
    const auto f = folder.getChildFile (fileName);
    auto xml = tree.createXml();
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
    // be used in a function that returns a File. The null test comes first so that a failed
    // conversion is reported, not dereferenced.
    EXPECT_TRUE (xml != nullptr && xml->writeTo (f));
    return f;
}

juce::File writeText (const juce::File& folder, const juce::String& fileName, const juce::String& text)
{
    folder.createDirectory();
    const auto f = folder.getChildFile (fileName);
    EXPECT_TRUE (f.replaceWithText (text));
    return f;
}

// The XML a user preset of this varied sound holds.
juce::ValueTree variedPresetTree (const ScratchDataFolder& scratch)
{
    // The tree comes from a real save, so the tests that edit it start from exactly the keys the
    // processor writes. The caller's scratch folder has to be alive, since the save lands in it.
    Proc source;
    makeVaried (source);
    EXPECT_TRUE (source.saveUserPreset ("Source"));
    const auto f = scratch.presetFolder().getChildFile ("Source.nolvpreset");
    auto xml = readXml (f);
    // Removed once parsed, so that a processor built later in the same test does not list "Source"
    // beside the file under test.
    f.deleteFile();
    return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}

// Looks among the user entries only and compares file names with their letter case, which the
// Bass/bass test relies on. Gives -1 when there is no match, so callers assert on the result
// before using it as an index.
int indexOfFile (Proc& p, const juce::String& fileName)
{
    for (size_t i = 0; i < ProcessorProbe::presets (p).size(); ++i)
        if (ProcessorProbe::presets (p)[i].isUser && ProcessorProbe::presets (p)[i].file.getFileName() == fileName)
            return (int) i;
    return -1;
}
} // namespace

//==============================================================================
TEST (UserPresetSave, WritesTheTrimmedNameAndLoadsBackIntoANewInstance)
{
    // Declared before the processors: locals are destroyed in reverse order, so the folder
    // outlives every instance that lists or writes in it.
    ScratchDataFolder scratch;
    Proc a;
    makeVaried (a);
    // Different from the 0.7 that makeVaried leaves and from the 1.0 used when a file has no trim,
    // so finding 0.6 in the file shows that the live value was written.
    a.shared().presetTrim = 0.6f;
    // Taken before the save: saving selects the new user entry, but the program the host sees must
    // stay put.
    const int program = ProcessorProbe::currentProgram (a);

    ASSERT_TRUE (a.saveUserPreset ("  Deep Sub  "));
    const auto file = scratch.presetFolder().getChildFile ("Deep Sub.nolvpreset");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (a.userPresetsDir(), scratch.presetFolder());
    // In the running instance a newly saved preset is appended and selected at once, without a new
    // listing.
    EXPECT_EQ (ProcessorProbe::currentPreset (a).index(), (int) ProcessorProbe::presets (a).size() - 1);
    EXPECT_EQ (ProcessorProbe::currentProgram (a), program);
    const auto& entry = ProcessorProbe::presets (a).back();
    EXPECT_EQ (entry.name, "Deep Sub");
    EXPECT_TRUE (entry.isUser);
    EXPECT_EQ (entry.category, "User");
    EXPECT_EQ (entry.file, file);

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE (text.contains ("\r\n"));
    auto xml = readXml (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "NolvBassSynth");
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "Deep Sub");
    // The attribute is read as a double, while the trim is a float; the cast compares both at
    // float precision.
    EXPECT_FLOAT_EQ ((float) xml->getDoubleAttribute ("presetTrim"), 0.6f);
    EXPECT_EQ (xml->getStringAttribute ("midiLearn"), a.midiLearn().serialiseMidiLearn());
    // Without this, the comparison above would also hold if the mapping were empty on both sides.
    EXPECT_TRUE (a.midiLearn().serialiseMidiLearn().contains ("cutoff:74"));
    for (auto key : { "clipData", "clipSnap", "clipTriplet", "clipScale", "uiScale", "uiTab" })
        EXPECT_TRUE (xml->hasAttribute (key)) << key;
    // hasAttribute tells a key that is absent from one stored empty; getStringAttribute would give
    // an empty string for both.
    for (auto key : { "clipTrigger", "clipNoteSync", "uiScaleChosen", "selPresetIndex", "selPresetName", "selPresetFile" })
        EXPECT_FALSE (xml->hasAttribute (key)) << key;

    // Built only after the save, because an instance reads the folder when it is constructed.
    Proc b;
    const int idx = indexOfFile (b, "Deep Sub.nolvpreset");
    // User entries follow the factory ones, so the first possible index equals the factory count.
    ASSERT_GE (idx, ProcessorProbe::factoryCount (b));
    EXPECT_EQ (ProcessorProbe::presets (b)[(size_t) idx].name, "Deep Sub");
    b.selectPreset (idx);

    auto pa = pictureOf (a);
    auto pb = pictureOf (b);
    EXPECT_EQ (pa.params, pb.params);
    EXPECT_EQ (pa.cc, pb.cc);
    EXPECT_EQ (pa.clipText, pb.clipText);
    EXPECT_EQ (pa.clipSnap, pb.clipSnap);
    EXPECT_EQ (pa.clipTriplet, pb.clipTriplet);
    EXPECT_EQ (pa.clipScaleRoot, pb.clipScaleRoot);
    EXPECT_EQ (pa.clipScaleType, pb.clipScaleType);
    EXPECT_FLOAT_EQ (pb.presetTrim, 0.6f);
    EXPECT_EQ (ProcessorProbe::currentPreset (b).index(), idx);
    // Selecting a user entry does not move the host program, so the new instance is still at 0.
    EXPECT_EQ (ProcessorProbe::currentProgram (b), 0);
    // Exact equality with no tolerance: the reloaded sound has to render the same output as the
    // one saved, which also covers anything the fields above do not compare.
    EXPECT_TRUE (renderPhrase (a) == renderPhrase (b));
}

TEST (UserPresetSave, SameFileReplacesAndRenamesTheEntry)
{
    ScratchDataFolder scratch;
    Proc p;
    ASSERT_TRUE (p.saveUserPreset ("Bass"));
    // Counted with "Bass" already in the list, so an unchanged size later means its entry was
    // reused.
    const auto count = ProcessorProbe::presets (p).size();
    const auto file = scratch.presetFolder().getChildFile ("Bass.nolvpreset");

    setPlain (p, "cutoff", 321.0f);
    // Moves the selection to a factory preset, so the next save has to find the entry to replace
    // by its file and not by what is selected. Loading that preset also replaces the parameters,
    // hence the second cutoff setting.
    p.selectPreset (3);
    setPlain (p, "cutoff", 321.0f);
    // "Bass?" cleans to the same file name: the file is replaced and the entry takes the new name.
    ASSERT_TRUE (p.saveUserPreset ("Bass?"));
    EXPECT_EQ (ProcessorProbe::presets (p).size(), count);
    EXPECT_EQ (ProcessorProbe::presets (p).back().name, "Bass?");
    // The selection goes from 3 back to the replaced entry, which kept its place at the end of the
    // list.
    EXPECT_EQ (ProcessorProbe::currentPreset (p).index(), (int) count - 1);
    auto xml = readXml (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "Bass?");
    EXPECT_NEAR (xml->getChildByAttribute ("id", "cutoff")->getDoubleAttribute ("value"), 321.0, 0.01);
    // Neither a second preset nor a temporary file may be left beside the replaced one.
    EXPECT_EQ (scratch.presetFolder().getNumberOfChildFiles (juce::File::findFiles), 1);
}

// Needs a file system that tells "Bass" from "bass"; on one that ignores case the two saves would
// share a single file.
TEST (UserPresetSave, NamesDifferingInLetterCaseAreTwoPresets)
{
    ScratchDataFolder scratch;
    Proc p;
    setPlain (p, "cutoff", 300.0f);
    ASSERT_TRUE (p.saveUserPreset ("Bass"));
    setPlain (p, "cutoff", 3000.0f);
    ASSERT_TRUE (p.saveUserPreset ("bass"));
    EXPECT_EQ (ProcessorProbe::presets (p).size(), (size_t) ProcessorProbe::factoryCount (p) + 2);

    // Two passes: the first uses the instance that saved, the second a new one that knows the
    // files only from its own listing. The null pointer stands for the second, and its cast is
    // needed so that the braced list has a single element type.
    for (auto* q : { &p, (Proc*) nullptr })
    {
        // Declared outside the if, so the instance q points to lives until the end of the pass.
        std::unique_ptr<Proc> fresh;
        if (q == nullptr)
        {
            fresh = std::make_unique<Proc>();   // the listing finds both files as well
            q = fresh.get();
        }
        // Looked up by file name because the two instances may order the entries differently: one
        // appended them as they were saved, the other sorted them ignoring case.
        const int upper = indexOfFile (*q, "Bass.nolvpreset");
        const int lower = indexOfFile (*q, "bass.nolvpreset");
        ASSERT_GE (upper, 0);
        ASSERT_GE (lower, 0);
        ASSERT_NE (upper, lower);
        q->selectPreset (upper);
        EXPECT_NEAR (plain (*q, "cutoff"), 300.0f, 0.5f);
        q->selectPreset (lower);
        EXPECT_NEAR (plain (*q, "cutoff"), 3000.0f, 1.0f);
    }
}

TEST (UserPresetSave, FailuresAreReportedAndAddNoEntry)
{
    // Compares the list size and the selection around a save that must return false. Its checks
    // are EXPECTs, so one wrongly accepted name does not keep the remaining ones from being tried.
    auto expectRefused = [] (Proc& p, const juce::String& name, const char* why)
    {
        const auto count = ProcessorProbe::presets (p).size();
        const int current = ProcessorProbe::currentPreset (p).index();
        EXPECT_FALSE (p.saveUserPreset (name)) << why;
        EXPECT_EQ (ProcessorProbe::presets (p).size(), count) << why;
        EXPECT_EQ (ProcessorProbe::currentPreset (p).index(), current) << why;
    };

    {
        ScratchDataFolder scratch;
        Proc p;
        // A selection other than the initial 0, so that a failed save which reset it would be
        // noticed.
        p.selectPreset (4);
        for (auto name : { "", "   ", "\t\n", "///", ":*?<>|", "\x01\x02\x1f" })
            expectRefused (p, juce::String::fromUTF8 (name), "name that cleans to nothing");
        // An unusable name is refused before the folder is created, and constructing a processor
        // does not create it either.
        EXPECT_FALSE (scratch.presetFolder().exists());
    }
    {
        // The folder cannot be created: a file stands where one of its parents should be.
        ScratchDataFolder scratch;
        ASSERT_TRUE (scratch.root().getChildFile ("Tolm").replaceWithText ("in the way"));
        Proc p;
        p.selectPreset (4);
        expectRefused (p, "Fine Name", "folder not creatable");
    }
    {
        // The file cannot be written: a folder with something in it has the preset's file name.
        ScratchDataFolder scratch;
        const auto blocker = scratch.presetFolder().getChildFile ("Blocked.nolvpreset");
        ASSERT_TRUE (blocker.createDirectory().wasOk());
        // The folder must not be empty: an empty one can be deleted like a file, which would free
        // the name and let the save go through.
        ASSERT_TRUE (blocker.getChildFile ("keep").replaceWithText ("x"));
        Proc p;
        p.selectPreset (4);
        expectRefused (p, "Blocked", "file not writable");
        EXPECT_TRUE (blocker.isDirectory());
    }
}

// Three trims are in play: the 2.0 left in the value tree by the restore, the factory preset's
// own, and the live one. The saved file must carry the live one, which after the selection is the
// factory preset's.
TEST (UserPresetSave, TheFileKeepsTheTrimThatIsPlaying)
{
    ScratchDataFolder scratch;
    Proc p;
    // A restored state leaves its trim in the value tree; the preset saved later must not pick
    // that one up instead of the trim of the factory preset selected since.
    auto tree = treeOf (save (p));
    tree.setProperty ("presetTrim", 2.0, nullptr);
    restore (p, blobOf (tree));
    ASSERT_FLOAT_EQ (p.shared().presetTrim.load(), 2.0f);

    p.selectPreset (5);
    const float factoryTrim = ProcessorProbe::presets (p)[5].trim;
    // If this factory preset happened to have a trim of 2.0, the checks below could not tell the
    // right value from the stale one.
    ASSERT_NE (factoryTrim, 2.0f);
    ASSERT_FLOAT_EQ (p.shared().presetTrim.load(), factoryTrim);
    ASSERT_TRUE (p.saveUserPreset ("Trimmed"));

    auto xml = readXml (scratch.presetFolder().getChildFile ("Trimmed.nolvpreset"));
    ASSERT_NE (xml, nullptr);
    EXPECT_FLOAT_EQ ((float) xml->getDoubleAttribute ("presetTrim"), factoryTrim);

    // The live trim is changed by hand and the entry already selected is selected again: that has
    // to load the file anew and bring its trim back, not be skipped as no change.
    p.shared().presetTrim = 2.0f;
    p.selectPreset (ProcessorProbe::currentPreset (p).index());
    EXPECT_FLOAT_EQ (p.shared().presetTrim.load(), factoryTrim);
}

//==============================================================================
TEST (UserPresetNames, FileNamesAreCleanedAndBounded)
{
    using nolvpresets::fileNameFor;
    // Separators, reserved characters and control characters are dropped, not replaced, so
    // "a/b\\c:d" becomes "abcd". The case "\x01 Low" needs trimming after the removal, since the
    // space leads only once the control character is gone. Dots are kept: ".." plus the extension
    // gives three dots, and "../../etc/passwd" without its slashes is a plain name inside the
    // folder. An empty result means there is no usable file name, and saving refuses it.
    const struct { const char* name; const char* expected; } cases[] = {
        { "  Deep Sub ", "Deep Sub.nolvpreset" },
        { "a/b\\c:d", "abcd.nolvpreset" },
        { "Acid\tLine\x7f", "AcidLine.nolvpreset" },
        { "\x01 Low", "Low.nolvpreset" },
        { "..", "...nolvpreset" },
        { "../../etc/passwd", "....etcpasswd.nolvpreset" },
        { "", "" },
        { "?*", "" },
        { "\x02\x03", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (fileNameFor (juce::String::fromUTF8 (c.name)), juce::String::fromUTF8 (c.expected)) << c.name;

    // Long names stay within 240 bytes before the extension, cut between whole characters.
    for (const auto& unit : { juce::String ("x"), juce::String::fromUTF8 ("\xc3\xa9"), juce::String::fromUTF8 ("\xf0\x9f\x8e\xb8") })
    {
        // The units take 1, 2 and 4 bytes in UTF-8, so 300 of them make 300, 600 and 1200 bytes,
        // all over the limit. At most 240, 120 or 60 characters can remain.
        const auto name = juce::String::repeatedString (unit, 300);
        const auto fileName = fileNameFor (name);
        ASSERT_TRUE (fileName.endsWith (".nolvpreset"));
        // Eleven is the length of ".nolvpreset"; with a full stem of 240 bytes the whole file name
        // takes 251.
        const auto stem = fileName.dropLastCharacters (11);
        EXPECT_LE ((int) stem.getNumBytesAsUTF8(), 240);
        EXPECT_GT ((int) stem.getNumBytesAsUTF8(), 100);
        // A cut inside a multi-byte character would leave an incomplete sequence at the end, which
        // this check rejects.
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (stem.toRawUTF8(), (int) stem.getNumBytesAsUTF8()));
        // length() counts characters, not bytes, so this rebuilds the stem from whole units:
        // nothing may be altered or added by the shortening.
        EXPECT_EQ (stem, juce::String::repeatedString (unit, stem.length()));
    }

    // Saving such a name works and keeps the name itself, uncleaned, in the entry and the file.
    ScratchDataFolder scratch;
    Proc p;
    // 400 bytes of four-byte characters and a "?", so both shortening and cleaning apply to the
    // file name, and either would show if the cleaned name were stored in place of the typed one.
    const auto longName = juce::String::repeatedString (juce::String::fromUTF8 ("\xf0\x9f\x8e\xb8"), 100) + "?";
    ASSERT_TRUE (p.saveUserPreset (longName));
    EXPECT_EQ (ProcessorProbe::presets (p).back().name, longName);
    auto xml = readXml (ProcessorProbe::presets (p).back().file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("presetName"), longName);
    // The lookup has to clean and shorten exactly as the save does, or it would point to a
    // different file.
    EXPECT_EQ (p.userPresetFileFor (longName), ProcessorProbe::presets (p).back().file);
}

// All files are written before the processor is built, as the listing happens at construction.
// Each one stands for a different rule on what is listed, under which name and in what order.
TEST (UserPresetListing, FilesAreListedSortedIgnoringCaseUnderTheirStoredNames)
{
    ScratchDataFolder scratch;
    const auto dir = scratch.presetFolder();
    juce::ValueTree named ("NolvBassSynth");
    named.setProperty ("presetName", "Zed Name", nullptr);
    writePreset (dir, "Dz.nolvpreset", named);
    // With no presetName the entry is named after the file, here "alpha".
    writePreset (dir, "alpha.nolvpreset", juce::ValueTree ("NolvBassSynth"));
    // The extension matches in any letter case, and content that does not parse still gets an
    // entry, named after the file.
    writeText (dir, "bass.NOLVPRESET", "not xml at all");
    juce::ValueTree emptyName ("OtherTag");   // the tag plays no part in the listing
    // A stored name that is empty is kept as it is; only a missing one falls back to the file
    // name.
    emptyName.setProperty ("presetName", "", nullptr);
    writePreset (dir, "Beta.nolvpreset", emptyName);
    writeText (dir, ".hidden.nolvpreset", "<NolvBassSynth presetName=\"Hidden\"/>");
    // Would parse and has a name, but the extension keeps it out.
    writeText (dir, "notes.txt", "<NolvBassSynth presetName=\"Not A Preset\"/>");
    // A folder with the right extension is no preset file and must not be listed.
    dir.getChildFile ("folder.nolvpreset").createDirectory();

    Proc p;
    // User files in the folder do not change the initial selection, the first factory entry.
    EXPECT_EQ (ProcessorProbe::currentPreset (p).index(), 0);
    juce::StringArray files, names;
    for (int i = ProcessorProbe::factoryCount (p); i < (int) ProcessorProbe::presets (p).size(); ++i)
    {
        const auto& e = ProcessorProbe::presets (p)[(size_t) i];
        EXPECT_TRUE (e.isUser);
        EXPECT_EQ (e.category, "User");
        files.add (e.file.getFileName());
        names.add (e.name);
    }
    // The order follows file names, not stored names: "Hidden" comes first because of the dot in
    // its file name. A case-sensitive sort would put "Beta" and "Dz" ahead of "alpha".
    EXPECT_EQ (files.joinIntoString ("|"), ".hidden.nolvpreset|alpha.nolvpreset|bass.NOLVPRESET|Beta.nolvpreset|Dz.nolvpreset");
    // The two bars in a row are the empty name of Beta.nolvpreset.
    EXPECT_EQ (names.joinIntoString ("|"), "Hidden|alpha|bass||Zed Name");

    // Selecting the file that is not XML is refused and changes nothing, the selection included.
    makeVaried (p);
    const auto before = pictureOf (p);
    const int broken = indexOfFile (p, "bass.NOLVPRESET");
    EXPECT_FALSE (p.selectPreset (broken));
    // differences() gives text that is empty when the pictures agree, so a failure prints what
    // changed.
    EXPECT_EQ (before.differences (pictureOf (p)), "");
}

//==============================================================================
TEST (PresetSelect, IndexIsClampedAndSelectionMembersFollow)
{
    ScratchDataFolder scratch;
    writePreset (scratch.presetFolder(), "Mine.nolvpreset", juce::ValueTree ("NolvBassSynth"));
    Proc p;
    const int last = (int) ProcessorProbe::presets (p).size() - 1;
    // One user file means the last index equals the factory count; the clamping checks below build
    // on that.
    ASSERT_EQ (last, ProcessorProbe::factoryCount (p));

    restoreWithGonePreset (p, "Old");
    // A negative index is clamped to 0 and 100000 further down to the last entry. Each follows a
    // restoreWithGonePreset, so the empty missingName shows that selecting clears it.
    p.selectPreset (-5);
    EXPECT_EQ (ProcessorProbe::currentPreset (p).index(), 0);
    EXPECT_EQ (ProcessorProbe::currentPreset (p).get().missingName, "");
    p.selectPreset (3);
    EXPECT_EQ (ProcessorProbe::currentProgram (p), 3);
    restoreWithGonePreset (p, "Old");
    p.selectPreset (100000);
    EXPECT_EQ (ProcessorProbe::currentPreset (p).index(), last);
    EXPECT_EQ (ProcessorProbe::currentProgram (p), 3);   // a user entry leaves the host program alone
    EXPECT_EQ (ProcessorProbe::currentPreset (p).get().missingName, "");

    // Host programs are the factory entries only.
    p.setCurrentProgram (100000);
    // Clamped to the last factory entry, one below the user entry that selectPreset reached with
    // the same number.
    EXPECT_EQ (ProcessorProbe::currentPreset (p).index(), ProcessorProbe::factoryCount (p) - 1);
    EXPECT_EQ (p.getCurrentProgram(), ProcessorProbe::factoryCount (p) - 1);
}

// Each case edits a copy of one good preset, writes it, and loads it over an instance whose
// preset, learn mapping and clip differ from the file's. What the file carries must replace those,
// what it lacks or garbles must fall back as the case states, and only a foreign root tag refuses
// the whole file.
TEST (PresetSelect, UserFilesLoadWhatTheyCarry)
{
    ScratchDataFolder scratch;
    const auto base = variedPresetTree (scratch);
    ASSERT_TRUE (base.isValid());

    struct Case
    {
        const char* what;
        // Takes the tree by reference because the root tag case puts another tree in its place.
        std::function<void (juce::ValueTree&)> edit;
        // Gets the picture from before the load, for cases where something has to stay as it was.
        std::function<void (Proc&, const Picture& before)> check;
    };
    const Case cases[] = {
        { "whole preset", [] (juce::ValueTree&) {}, [] (Proc& p, const Picture&)
          {
              EXPECT_NEAR (plain (p, "cutoff"), 1234.0f, 0.5f);
              EXPECT_FLOAT_EQ (p.shared().presetTrim.load(), 0.7f);
              // The order of the mappings is left open: the right length of 22 characters with
              // both parts present leaves no room for anything else, so the earlier "drive:20" was
              // replaced, not merged.
              EXPECT_EQ (p.midiLearn().serialiseMidiLearn().length(), juce::String ("cutoff:74,resonance:71").length());
              EXPECT_TRUE (p.midiLearn().serialiseMidiLearn().contains ("cutoff:74"));
              EXPECT_TRUE (p.midiLearn().serialiseMidiLearn().contains ("resonance:71"));
              EXPECT_EQ (ClipDocumentProbe::patternIndex (p.clipDocument()), 12);
              EXPECT_EQ (p.clipDocument().snap(), 3);
              EXPECT_EQ (p.clipDocument().scaleType(), 5);
              // The case without clipData ends with no undo step, so this one comes from loading
              // the file's clip.
              EXPECT_EQ (ClipDocumentProbe::undo (p.clipDocument()).size(), 1u);   // the clip before the load can be brought back
              // UI settings in the file are not read.
              EXPECT_FLOAT_EQ (p.uiSettings().scale, 1.0f);
              EXPECT_EQ (p.uiSettings().tab, 0);
          } },
        { "no presetTrim", [] (juce::ValueTree& t) { t.removeProperty ("presetTrim", nullptr); },
          [] (Proc& p, const Picture&) { EXPECT_FLOAT_EQ (p.shared().presetTrim.load(), 1.0f); } },
        { "presetTrim 9.5", [] (juce::ValueTree& t) { t.setProperty ("presetTrim", 9.5, nullptr); },
          [] (Proc& p, const Picture&) { EXPECT_FLOAT_EQ (p.shared().presetTrim.load(), 8.0f); } },
        { "presetTrim nan", [] (juce::ValueTree& t) { t.setProperty ("presetTrim", "nan", nullptr); },
          [] (Proc& p, const Picture&) { EXPECT_FLOAT_EQ (p.shared().presetTrim.load(), 1.0f); } },
        // A trim that is no positive number would silence the preset: a user preset plays at 1.0.
        { "presetTrim text", [] (juce::ValueTree& t) { t.setProperty ("presetTrim", "abc", nullptr); },
          [] (Proc& p, const Picture&) { EXPECT_FLOAT_EQ (p.shared().presetTrim.load(), 1.0f); } },
        { "presetTrim empty", [] (juce::ValueTree& t) { t.setProperty ("presetTrim", "", nullptr); },
          [] (Proc& p, const Picture&) { EXPECT_FLOAT_EQ (p.shared().presetTrim.load(), 1.0f); } },
        { "presetTrim too small for a double (0)", [] (juce::ValueTree& t) { t.setProperty ("presetTrim", "7e-4294967295", nullptr); },
          [] (Proc& p, const Picture&) { EXPECT_FLOAT_EQ (p.shared().presetTrim.load(), 1.0f); } },
        { "a value beyond a double", [] (juce::ValueTree& t) { t.getChildWithProperty ("id", "cutoff").setProperty ("value", "3e4294967297", nullptr); },
          [] (Proc& p, const Picture&) { EXPECT_EQ (plain (p, "cutoff"), defaultPlain (p, "cutoff")); } },
        // An underflow is 0, then clamped like any other value: the minimum, not the default.
        { "a value too small for a double", [] (juce::ValueTree& t) { t.getChildWithProperty ("id", "cutoff").setProperty ("value", "3e-4294967295", nullptr); },
          [] (Proc& p, const Picture&) { EXPECT_EQ (plain (p, "cutoff"), p.apvts().getParameterRange ("cutoff").start); } },
        { "no midiLearn", [] (juce::ValueTree& t) { t.removeProperty ("midiLearn", nullptr); },
          [] (Proc& p, const Picture&) { EXPECT_EQ (p.midiLearn().serialiseMidiLearn(), ""); } },
        { "no clipData", [] (juce::ValueTree& t) { t.removeProperty ("clipData", nullptr); },
          [] (Proc& p, const Picture& before)
          {
              EXPECT_EQ (nolvclip::encode (ClipDocumentProbe::clip (p.clipDocument()), ClipDocumentProbe::patternIndex (p.clipDocument())), before.clipText);
              // The file still has its clipSnap and clipScale, but without clipData they are
              // passed over. In the next case clipData is present though unreadable, and they do
              // apply.
              EXPECT_EQ (p.clipDocument().snap(), before.clipSnap);
              EXPECT_EQ (p.clipDocument().scaleType(), before.clipScaleType);
              EXPECT_TRUE (ClipDocumentProbe::undo (p.clipDocument()).empty());
          } },
        { "clipData does not decode", [] (juce::ValueTree& t) { t.setProperty ("clipData", "v3|", nullptr); },
          [] (Proc& p, const Picture& before)
          {
              EXPECT_EQ (nolvclip::encode (ClipDocumentProbe::clip (p.clipDocument()), ClipDocumentProbe::patternIndex (p.clipDocument())), before.clipText);
              EXPECT_EQ (p.clipDocument().snap(), 3);   // the view keys are still read
          } },
        { "PARAM missing or not finite", [] (juce::ValueTree& t)
          {
              t.removeChild (t.getChildWithProperty ("id", "cutoff"), nullptr);
              t.getChildWithProperty ("id", "resonance").setProperty ("value", "nan", nullptr);
              t.getChildWithProperty ("id", "delayMix").setProperty ("value", "-inf", nullptr);
          },
          [] (Proc& p, const Picture&)
          {
              // The fallback is the parameter's default, not what preset 9 had set before. The
              // tolerance grows with the value: a default of 1000 would allow about 0.1.
              for (auto id : { "cutoff", "resonance", "delayMix" })
                  EXPECT_NEAR (plain (p, id), defaultPlain (p, id), 1.0e-4f * (1.0f + std::abs (defaultPlain (p, id)))) << id;
              // A parameter the edit did not touch still loads from the file, so bad neighbours do
              // not discard the rest.
              EXPECT_NEAR (plain (p, "lfoSync"), 1.0f, 1.0e-6f);
          } },
        { "other root tag", [] (juce::ValueTree& t)
          {
              // A ValueTree's type is fixed when it is created, so another root tag takes a new
              // tree with the contents copied over.
              juce::ValueTree other ("Patch");
              other.copyPropertiesAndChildrenFrom (t, nullptr);
              t = other;
          },
          [] (Proc& p, const Picture& before)
          {
              // Not a preset of ours: refused, the selection stays where it was.
              EXPECT_EQ (before.differences (pictureOf (p)), "");
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A deep copy: plain ValueTree copies share their data, and one case's edits would carry
        // over into the next.
        auto tree = base.createCopy();
        c.edit (tree);
        // Written before the processor is built, so that its listing includes the file.
        writePreset (scratch.presetFolder(), "Case.nolvpreset", tree);

        Proc p;
        // Preset, mapping and clip pattern are all set to values the file does not hold, so a
        // check can tell what was loaded from what was left.
        p.selectPreset (9);
        p.midiLearn().deserialiseMidiLearn ("drive:20");
        p.clipDocument().applyClipPattern (40);
        const auto before = pictureOf (p);
        const int idx = indexOfFile (p, "Case.nolvpreset");
        ASSERT_GE (idx, 0);
        const bool loaded = p.selectPreset (idx);
        EXPECT_EQ (loaded, juce::String (c.what) != "other root tag");
        EXPECT_EQ (ProcessorProbe::currentPreset (p).index(), loaded ? idx : 9);
        // Holds for accepted and refused files alike, as user entries never move the host program.
        EXPECT_EQ (ProcessorProbe::currentProgram (p), 9);
        c.check (p, before);
    }
}

TEST (PresetSelect, FactoryPresetLeavesLearnAndClipAloneAndAnUnreadableFileChangesNothing)
{
    ScratchDataFolder scratch;
    Proc p;
    ASSERT_TRUE (p.saveUserPreset ("Soon Gone"));
    p.midiLearn().deserialiseMidiLearn ("drive:20");
    p.clipDocument().applyClipPattern (40);

    p.selectPreset (6);
    EXPECT_EQ (p.midiLearn().serialiseMidiLearn(), "drive:20");
    EXPECT_EQ (ClipDocumentProbe::patternIndex (p.clipDocument()), 40);

    // A user file that can no longer be read changes nothing, the selection included, and the
    // caller hears of it: the sound playing is not that preset.
    const int user = (int) ProcessorProbe::presets (p).size() - 1;
    // The list is not read again, so the entry stays selectable although its file is gone.
    ASSERT_TRUE (ProcessorProbe::presets (p)[(size_t) user].file.deleteFile());
    const auto before = pictureOf (p);
    EXPECT_FALSE (p.selectPreset (user));
    EXPECT_EQ (before.differences (pictureOf (p)), "");
    EXPECT_EQ (ProcessorProbe::currentPreset (p).index(), 6);
}

//==============================================================================
// Damaged preset files, listed at start-up and then selected: nothing crashes and nothing leaves
// its range.
TEST (UserPresetFuzz, DamagedFilesAreListedAndSelectedSafely)
{
    ScratchDataFolder scratch;
    const auto base = variedPresetTree (scratch);
    const auto goodText = base.createXml()->toString();
    // The entry selected is listed at start-up; each case's bytes take its file's place.
    const auto listed = writeText (scratch.presetFolder(), "Fuzz.nolvpreset", goodText);
    // Built while the file is still good, and kept for all cases, so whatever one damaged file
    // leaves behind is carried into the next.
    Proc p;
    const int idx = indexOfFile (p, "Fuzz.nolvpreset");
    ASSERT_GE (idx, 0);

    // A fixed seed gives the same files on every run, so a failing case number can be reproduced.
    juce::Random rng (77031);
    for (int n = 0; n < 1500; ++n)
    {
        juce::MemoryBlock bytes;
        if (n % 3 == 0)
        {
            // The text with hostile attribute values.
            juce::String text = goodText;
            for (int k = rng.nextInt (10) + 1; --k >= 0;)
            {
                // Finds the next attribute from a random position. With the opening at 10, the
                // value starts at 12, and a closing quote at 15 means 3 characters are replaced.
                // If no attribute follows, both positions are -1 and the test below skips the
                // edit.
                const int at = text.indexOf (rng.nextInt (text.length()), "=\"");
                const int end = at < 0 ? -1 : text.indexOfChar (at + 2, '"');
                if (end > at)
                    text = text.replaceSection (at + 2, end - at - 2, randomToken (rng).replace ("\"", "&quot;").replace ("<", "&lt;"));
            }
            bytes.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
        }
        else
        {
            // Raw bytes flipped, cut or inserted.
            bytes.append (goodText.toRawUTF8(), goodText.getNumBytesAsUTF8());
            // Used only before the block is resized, since setSize may move the data.
            auto* b = static_cast<juce::uint8*> (bytes.getData());
            for (int k = rng.nextInt (16) + 1; --k >= 0;)
                b[rng.nextInt ((int) bytes.getSize())] = (juce::uint8) rng.nextInt (256);
            // Half of these cases are cut to a random shorter length, which can be 0, an empty
            // file.
            if (rng.nextBool())
                bytes.setSize ((size_t) rng.nextInt ((int) bytes.getSize()));
        }
        // A new file per case, listed under a name of its own (a listing reads a file it has not
        // seen), then renamed to the listed entry's name. Rewriting one file in place, or renaming
        // over it, makes the file system flush each time.
        listed.deleteFile();
        const auto file = scratch.presetFolder().getChildFile ("Fuzz" + juce::String (n) + ".nolvpreset");
        {
            // The inner scope closes the stream, so all bytes are on file before the listing reads
            // it and it is renamed. Binary mode keeps the bytes from being translated.
            std::ofstream out (file.getFullPathName().toStdString(), std::ios::binary);
            out.write (static_cast<const char*> (bytes.getData()), (std::streamsize) bytes.getSize());
            ASSERT_TRUE (out.good());
        }
        (void) nolvpresets::listPresets (scratch.presetFolder());
        ASSERT_TRUE (file.moveFileTo (listed));
        // The result is ignored, as damage may leave a file loadable or not; either way the state
        // has to stay within its ranges.
        p.selectPreset (idx);
        expectSane (p, n);
        // A fatal failure inside a helper returns only from that helper, so the loop has to stop
        // itself.
        if (HasFatalFailure())
            return;
    }
    // After all the cases the same instance still has to produce finite audio.
    EXPECT_TRUE (allFinite (renderPhrase (p, 44100.0, 256, 40)));
}
