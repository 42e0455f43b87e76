#include "presets/UserPresets.h"
#include "platform/NativeFiles.h"
#include "platform/NumberText.h"
#include "platform/PlatformPaths.h"
#include "platform/SafeXml.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>

namespace nolvpresets
{
namespace
{
// Longest file name stem in bytes: with the 11-byte extension it stays below the 255-byte name
// limit of common file systems.
constexpr int kMaxStemBytes = 240;

bool isControl (juce::juce_wchar c) noexcept
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

juce::String removeControlCharacters (const juce::String& s)
{
    juce::String out;
    out.preallocateBytes (s.getNumBytesAsUTF8());
    for (auto p = s.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (! isControl (c))
            out += c;
    }
    return out;
}

// Cuts whole characters off the end until the UTF-8 form fits.
juce::String limitUtf8Bytes (juce::String s, int maxBytes)
{
    while ((int) s.getNumBytesAsUTF8() > maxBytes)
        s = s.dropLastCharacters (1);
    return s;
}

void stripTextElements (juce::XmlElement& xml)
{
    xml.deleteAllTextElements();
    for (auto* child : xml.getChildIterator())
        stripTextElements (*child);
}
} // namespace

juce::File userFolder()
{
    // The Linux data folder has no "Application Support" level; the older folder layout the
    // macOS build migrates from does not exist here.
    return nolvplatform::applicationDataDirectory()
        .getChildFile ("Tolm")
        .getChildFile ("Nolv Bass")
        .getChildFile ("Presets");
}

juce::String fileNameFor (const juce::String& presetName)
{
    auto stem = juce::File::createLegalFileName (presetName.trim());
    stem = removeControlCharacters (stem).trim();
    stem = limitUtf8Bytes (stem, kMaxStemBytes).trimEnd();
    if (stem.isEmpty())
        return {};
    return stem + kExtension;
}

static juce::String nameFromFile (const std::string& nativePath, const juce::String& fileName)
{
    if (auto xml = readXmlFile (nativePath))
        if (xml->hasAttribute ("presetName"))
            return xml->getStringAttribute ("presetName");
    return fileName.dropLastCharacters ((int) std::strlen (kExtension));
}

std::vector<ListedFile> listPresets (const juce::File& presetFolder, const NameReader& readName)
{
    // What was read of each file, keyed by native path, per folder; a file is read again when
    // anything about it changed. Shared by the instances of the process (a host may open dozens,
    // on several threads). The lock guards the table alone: the folder is listed and changed
    // files (up to 4 MB each) are read and parsed without it, so that no instance waits for
    // another's disk. Two listings reading one file at once read the same name.
    struct Known
    {
        int64_t size, modifiedNs, changedNs;
        uint64_t inode;
        juce::String name;
    };
    using FolderNames = std::unordered_map<std::string, Known>;
    static std::mutex cacheLock;
    static std::map<std::string, FolderNames> cache;

    const auto folderKey = presetFolder.getFullPathName().toStdString();
    std::vector<nolvplatform::DirectoryEntry> entries;
    for (auto& entry : nolvplatform::listFiles (presetFolder))
        if (entry.name.endsWithIgnoreCase (kExtension))
            entries.push_back (std::move (entry));

    // The names of files unchanged since they were last read.
    std::vector<std::optional<juce::String>> names (entries.size());
    {
        const std::lock_guard<std::mutex> guard (cacheLock);
        if (const auto known = cache.find (folderKey); known != cache.end())
        {
            for (size_t i = 0; i < entries.size(); ++i)
            {
                const auto& entry = entries[i];
                const auto hit = known->second.find (entry.nativePath);
                if (hit != known->second.end() && hit->second.size == entry.size
                    && hit->second.modifiedNs == entry.modifiedNs
                    && hit->second.changedNs == entry.changedNs && hit->second.inode == entry.inode)
                    names[i] = hit->second.name;
            }
        }
    }

    std::vector<ListedFile> listed;
    FolderNames fresh;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        auto& entry = entries[i];
        if (! names[i].has_value())
            names[i] = readName ? readName (entry.nativePath, entry.name) : nameFromFile (entry.nativePath, entry.name);
        fresh.emplace (entry.nativePath, Known { entry.size, entry.modifiedNs, entry.changedNs, entry.inode, *names[i] });
        listed.push_back ({ presetFolder.getChildFile (entry.name), std::move (entry.nativePath), *names[i] });
    }

    {
        // Files gone from the folder are forgotten.
        const std::lock_guard<std::mutex> guard (cacheLock);
        cache[folderKey] = std::move (fresh);
    }

    std::sort (listed.begin(), listed.end(), [] (const ListedFile& a, const ListedFile& b)
    {
        const int byCase = a.file.getFullPathName().compareIgnoreCase (b.file.getFullPathName());
        if (byCase != 0)
            return byCase < 0;
        // Names equal but for letter case (or for bytes shown alike): a fixed order keeps the
        // listing reproducible.
        return a.nativePath < b.nativePath;
    });
    return listed;
}

juce::ValueTree stateTreeFromXml (juce::XmlElement& xml)
{
    if (! xml.getTagName().equalsIgnoreCase (kStateType))
        return {};
    xml.setTagName (kStateType);
    stripTextElements (xml);   // a value tree has no place for them
    // A parameter child in another letter case is read as the one we write: the value-tree state
    // binds it all the same, and the next save writes it as we spell it.
    for (auto* child : xml.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (kParamType) && child->getTagName() != kParamType)
            child->setTagName (kParamType);
    auto tree = juce::ValueTree::fromXml (xml);
    if (! tree.isValid())
        return {};

    // Two children carrying one parameter id: the value-tree state binds a parameter to the first
    // child with its id whatever the tag, and the next save writes both, so one state would play
    // one value when loaded and another after a save and reload. Not something we write: refused.
    static const juce::Identifier idKey ("id"), value ("value");
    std::set<juce::String> ids;
    for (const auto& child : tree)
        if (child.hasProperty (idKey) && ! ids.insert (child.getProperty (idKey).toString()).second)
            return {};

    // Every value is read here, by a reader that cannot overflow, and replaced by the number it
    // reads as: the value-tree state then takes a number and never reads the text itself (its
    // reader overflows on a long exponent). NaN, infinity, a magnitude beyond a double or beyond a
    // float would pass through the range conversion into the parameter and on to the render
    // thread: without a value the parameter takes its default. Text without a number reads as 0,
    // as it always has.
    for (auto child : tree)
    {
        if (! child.hasProperty (value))
            continue;
        const auto r = nolvplatform::readNumber (child.getProperty (value));
        if (! r.fitsFloat())
            child.removeProperty (value, nullptr);
        else
            child.setProperty (value, r.value, nullptr);
    }
    return tree;
}

std::unique_ptr<juce::XmlElement> parseXmlText (const char* utf8, size_t numBytes)
{
    return nolvplatform::parseXml (utf8, numBytes);
}

std::unique_ptr<juce::XmlElement> readXmlFile (const std::string& nativePath)
{
    return nolvplatform::readXmlFile (nativePath);
}

std::unique_ptr<juce::XmlElement> readXmlFile (const juce::File& file)
{
    return readXmlFile (file.getFullPathName().toStdString());
}
} // namespace nolvpresets
