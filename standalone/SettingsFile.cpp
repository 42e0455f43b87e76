/*
 * Turns the properties into XML text and puts it in place through the atomic writer, at once or
 * after a delay. A change starts the saver's timer, whose callback goes through saveIfNeeded to
 * saveSettings and settingsText. Failures from a save and from checkWritable meet in refused,
 * which decides whether stderr and the callback hear of them. The needs-saving flag in the
 * properties carries an unsaved change from one attempt to the next.
 */
#include "standalone/SettingsFile.h"
#include "platform/AtomicFile.h"
#include "platform/SafeXml.h"

#include <cstdio>

namespace nolvstandalone
{
juce::PropertiesFile::Options settingsOptions (juce::PropertiesFile::Options options)
{
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.doNotSave = true;
    return options;
}

juce::String settingsText (juce::PropertySet& values)
{
    // Held over the loop because keys and values are paired by index. saveSettings already holds
    // this same lock, which JUCE lets a thread take again.
    const juce::ScopedLock sl (values.getLock());
    auto& all = values.getAllProperties();

    // The element and attribute names the framework's properties file uses.
    juce::XmlElement doc ("PROPERTIES");
    for (int i = 0; i < all.size(); ++i)
    {
        auto* e = doc.createNewChildElement ("VALUE");
        e->setAttribute ("name", all.getAllKeys()[i]);
        const auto& value = all.getAllValues()[i];
        if (auto element = nolvplatform::parseXml (value.toRawUTF8(), value.getNumBytesAsUTF8()))
            e->addChildElement (element.release());
        else
            e->setAttribute ("val", value);
    }
    return doc.toString();
}

bool saveSettings (juce::PropertiesFile& settings, juce::String& error)
{
    // Held until the flag is cleared: a value set from another thread after the text was taken
    // would otherwise count as saved without being in the file.
    const juce::ScopedLock sl (settings.getLock());
    const auto file = settings.getFile();
    if (file == juce::File())
    {
        error = "has no name";
        return false;
    }
    if (const auto made = file.getParentDirectory().createDirectory(); made.failed())
    {
        error = "cannot make its folder: " + made.getErrorMessage();
        return false;
    }

    const auto text = settingsText (settings);
    nolvplatform::AtomicFileWriter writer (file);
    bool ok = writer.isOpen();
    if (ok)
    {
        auto stream = writer.createStream();
        ok = stream->write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        // The stream is destroyed before commit, so nothing it still holds can arrive after the
        // file is put in place.
        stream.reset();
        ok = ok && writer.commit();
    }
    if (! ok)
    {
        error = writer.error();
        return false;
    }
    settings.setNeedsToBeSaved (false);
    return true;
}

SettingsSaver::SettingsSaver (juce::PropertiesFile& s, int millisecondsBeforeSaving, Refusal onFirstRefusal)
    : settings (s), delayMs (millisecondsBeforeSaving), firstRefusal (std::move (onFirstRefusal))
{
    settings.addChangeListener (this);
}

// Saves nothing itself, so a pending change needs saveIfNeeded first. The properties must outlive
// the saver, which unregisters from them here.
SettingsSaver::~SettingsSaver()
{
    stopTimer();
    settings.removeChangeListener (this);
}

void SettingsSaver::saveIfNeeded()
{
    stopTimer();
    if (! settings.needsToBeSaved())
        return;
    juce::String why;
    if (saveSettings (settings, why))
    {
        lastError.clear();
        return;
    }
    refused (why);
}

void SettingsSaver::checkWritable()
{
    const auto file = settings.getFile();
    if (file == juce::File() || ! file.getParentDirectory().isDirectory())
        return;
    const nolvplatform::AtomicFileWriter writer (file);   // removes its temporary file
    if (writer.isOpen())
        lastError.clear();
    else
        refused (writer.error());
}

void SettingsSaver::refused (const juce::String& why)
{
    if (why != lastError)
        std::fprintf (stderr, "%s: the settings file %s cannot be written: %s\n",
                      juce::JUCEApplicationBase::getInstance() != nullptr
                          ? juce::JUCEApplicationBase::getInstance()->getApplicationName().toRawUTF8() : "settings",
                      settings.getFile().getFullPathName().toRawUTF8(), why.toRawUTF8());
    lastError = why;
    if (! toldOfRefusal && firstRefusal != nullptr)
    {
        // Set before the call, so a refusal met inside the callback cannot call it again.
        toldOfRefusal = true;
        firstRefusal (why);
    }
}

void SettingsSaver::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // startTimer begins the count again at each change: with 3000 ms, changes at 0 and 2000 give
    // one save at about 5000.
    if (delayMs <= 0)
        saveIfNeeded();
    else
        startTimer (delayMs);
}

void SettingsSaver::timerCallback()
{
    saveIfNeeded();
}
} // namespace nolvstandalone
