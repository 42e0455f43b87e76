#pragma once
#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// User preset files: where they live, how a preset name becomes a file name, how the folder is
// listed, and a careful XML reader shared with the plug-in state (files and state blobs come
// from outside and may be damaged or hostile).
namespace nolvpresets
{
inline constexpr const char* kExtension = ".nolvpreset";

// <application data>/Tolm/Nolv Bass/Presets. Creates nothing.
juce::File userFolder();

// The file name (with extension) for a preset name: JUCE's legal-file-name cleaning, control
// characters removed, blanks trimmed, at most 240 bytes of UTF-8 before the extension.
// Empty when nothing usable is left.
juce::String fileNameFor (const juce::String& presetName);

// One preset file found in the folder.
struct ListedFile
{
    juce::File file;          // for showing and comparing; its name has U+FFFD where the real one is not UTF-8
    std::string nativePath;   // the path to open, byte for byte
    juce::String name;        // what the list shows: the root "presetName" attribute when the file
                              // reads as a preset and has one, else the file name without extension
};

// How a listing reads the name shown for a file (its native path and file name); empty for the
// careful reader. Tests give one that takes its time.
using NameReader = std::function<juce::String (const std::string& nativePath, const juce::String& fileName)>;

// Every file directly in the folder whose extension is ".nolvpreset" in any letter case, hidden
// files included, sorted by full path ignoring letter case. Empty when the folder is missing.
// Names come from a listing shared by every instance in the process: a file is parsed again only
// when its size, times or inode changed, so a host opening many instances reads each file once.
// Any thread; no lock is held while files are read.
std::vector<ListedFile> listPresets (const juce::File& presetFolder, const NameReader& readName = {});

// Parses XML text through the careful reader (nolvplatform), which refuses what the plug-in never
// writes and the parser cannot take safely.
std::unique_ptr<juce::XmlElement> parseXmlText (const char* utf8, size_t numBytes);

// Reads and parses a file with the same checks; null when missing, unreadable, over-large or
// not acceptable XML.
std::unique_ptr<juce::XmlElement> readXmlFile (const std::string& nativePath);
std::unique_ptr<juce::XmlElement> readXmlFile (const juce::File& file);

// The type of the processor's value-tree state: the root tag of state blobs and preset files.
inline constexpr const char* kStateType = "NolvBassSynth";
// The tag of one parameter's child in that state.
inline constexpr const char* kParamType = "PARAM";

// The state tree from parsed XML, or an invalid tree when the root tag is not kStateType in any
// letter case. The tree always gets kStateType itself, and parameter children spelled "param" in
// any letter case get kParamType. Every "value" is read here (nolvplatform) and set as the number
// it reads as, so that the value-tree state never reads outside text itself; values that are not
// finite numbers (or not within a float) are dropped so those parameters take their defaults.
// Invalid too when two children carry one parameter id (one value would load and another save).
// For every path that hands outside XML to the value-tree state (state blobs, preset files,
// pasted patches).
juce::ValueTree stateTreeFromXml (juce::XmlElement& xml);

} // namespace nolvpresets
