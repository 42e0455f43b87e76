#include "standalone/SettingsCheck.h"
#include "platform/NativeFiles.h"
#include "platform/SafeXml.h"
#include "processor/presets/UserPresets.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace nolvstandalone
{
namespace
{
// Moves what stands at the path (a link itself, never what it leads to) to the first free name
// of "<name>.unreadable", "<name>.unreadable-2", ... without replacing anything there.
juce::File setAside (const juce::File& file)
{
    const auto from = file.getFullPathName();
    for (int n = 1; n <= 100; ++n)
    {
        const auto to = juce::File (from + ".unreadable" + (n > 1 ? "-" + juce::String (n) : juce::String()));
        if (::renameat2 (AT_FDCWD, from.toRawUTF8(), AT_FDCWD, to.getFullPathName().toRawUTF8(), RENAME_NOREPLACE) == 0)
            return to;
        if (errno != EEXIST)
            return {};
    }
    return {};
}
} // namespace

SettingsCheck checkSettingsFile (const juce::File& file)
{
    SettingsCheck check;
    struct stat st {};
    const auto path = file.getFullPathName().toStdString();
    if (path.empty() || (::lstat (path.c_str(), &st) != 0 && errno == ENOENT))
        return check;

    juce::MemoryBlock data;
    const auto read = nolvplatform::readRegularFile (path, data, nolvxml::kMaxDocumentBytes);
    if (read == nolvplatform::ReadResult::missing)
        return check;   // a link to nothing: the framework sees no file
    if (read == nolvplatform::ReadResult::empty)
    {
        check.outcome = SettingsCheck::Outcome::readable;   // the framework reads no settings from it
        return check;
    }
    if (read != nolvplatform::ReadResult::ok)
        check.why = nolvplatform::describe (read);
    else
    {
        // The framework writes no byte-order mark; a file with one goes aside like any other
        // that is not what it writes.
        const auto xml = nolvuserpresets::parseXmlText (static_cast<const char*> (data.getData()), data.getSize());
        if (xml != nullptr && xml->hasTagName ("PROPERTIES"))
        {
            check.outcome = SettingsCheck::Outcome::readable;
            return check;
        }
        check.why = xml == nullptr ? "is not XML the application can read safely" : "is not a settings file";
    }

    check.keptAs = setAside (file);
    check.outcome = check.keptAs != juce::File() ? SettingsCheck::Outcome::setAside : SettingsCheck::Outcome::stuck;
    return check;
}
} // namespace nolvstandalone
