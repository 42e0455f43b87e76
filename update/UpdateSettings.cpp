#include "update/UpdateSettings.h"
#include "platform/AtomicFile.h"
#include "platform/PlatformPaths.h"
#include "processor/presets/UserPresets.h"

UpdateSettingsFile::UpdateSettingsFile (const juce::File& f) : file (f)
{
    auto xml = nolvuserpresets::readXmlFile (file);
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
    return nolvplatform::replaceFileAtomically (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
}
