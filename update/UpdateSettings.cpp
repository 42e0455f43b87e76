#include "update/UpdateSettings.h"
#include "platform/AtomicFile.h"
#include "platform/PlatformPaths.h"
#include "platform/SafeXml.h"

#include <map>
#include <mutex>
#include <string>

namespace nolvupdate
{
namespace
{
// What the last save of each settings file meant it to hold, when the file could not take it (its
// folder is a file or read-only, a folder or a FIFO stands in its place): kept for the rest of the
// process and read in place of the file, so the last check's time and result still hold and every
// editor does not fetch again. A save that goes through forgets it.
struct Unsaved
{
    std::mutex lock;
    std::map<std::string, juce::StringPairArray> byPath;
};

Unsaved& unsaved()
{
    static Unsaved u;
    return u;
}
} // namespace

UpdateSettingsFile::UpdateSettingsFile (const juce::File& f) : file (f)
{
    {
        auto& u = unsaved();
        const std::lock_guard<std::mutex> guard (u.lock);
        if (const auto kept = u.byPath.find (file.getFullPathName().toStdString()); kept != u.byPath.end())
        {
            values = kept->second;
            return;
        }
    }

    auto xml = nolvplatform::readXmlFile (file.getFullPathName().toStdString());
    if (xml == nullptr || ! xml->hasTagName ("PROPERTIES"))
        return;
    for (auto* e : xml->getChildWithTagNameIterator ("VALUE"))
    {
        const auto name = e->getStringAttribute ("name");
        if (name.isNotEmpty())
            values.set (name, e->getStringAttribute ("val"));
    }
}

juce::File UpdateSettingsFile::defaultFile()
{
    return nolvplatform::applicationDataDirectory()
        .getChildFile ("Tolm")
        .getChildFile ("Nolv Bass")
        .getChildFile ("Settings.xml");
}

bool UpdateSettingsFile::containsKey (const juce::String& key) const
{
    return values.containsKey (key);
}

juce::String UpdateSettingsFile::getValue (const juce::String& key) const
{
    return values.getValue (key, {});
}

void UpdateSettingsFile::setValue (const juce::String& key, const juce::String& value)
{
    values.set (key, value);
}

void UpdateSettingsFile::removeValue (const juce::String& key)
{
    values.remove (juce::StringRef (key));
}

bool UpdateSettingsFile::save() const
{
    juce::XmlElement root ("PROPERTIES");
    for (int i = 0; i < values.size(); ++i)
    {
        auto* e = root.createNewChildElement ("VALUE");
        e->setAttribute ("name", values.getAllKeys()[i]);
        e->setAttribute ("val", values.getAllValues()[i]);
    }
    const auto text = root.toString();
    const bool saved = nolvplatform::replaceFileAtomically (file, text.toRawUTF8(), text.getNumBytesAsUTF8());

    auto& u = unsaved();
    const std::lock_guard<std::mutex> guard (u.lock);
    if (saved)
        u.byPath.erase (file.getFullPathName().toStdString());
    else
        u.byPath[file.getFullPathName().toStdString()] = values;
    return saved;
}
} // namespace nolvupdate
