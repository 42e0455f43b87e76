#include "standalone/SettingsCheck.h"
#include "platform/AtomicFile.h"
#include "platform/NativeFiles.h"
#include "platform/SafeXml.h"
#include "presets/UserPresets.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace nolvstandalone
{
namespace
{
// Moves what stands at the path (a link itself, never what it leads to) to the first free name
// of "<name><suffix>", "<name><suffix>-2", ... without replacing anything there.
juce::File setAside (const juce::File& file, const char* suffix)
{
    const auto from = file.getFullPathName();
    for (int n = 1; n <= 100; ++n)
    {
        const auto to = juce::File (from + suffix + (n > 1 ? "-" + juce::String (n) : juce::String()));
        if (::renameat2 (AT_FDCWD, from.toRawUTF8(), AT_FDCWD, to.getFullPathName().toRawUTF8(), RENAME_NOREPLACE) == 0)
            return to;
        if (errno != EEXIST)
            return {};
    }
    return {};
}
// The framework parses values of the file again with its own parser: the audio set-up when it
// starts, and every value when it decides how to write it. A value is taken as a whole document
// and parsed when it starts with '<' after blanks (anything else that parser refuses at once).
// Such a value must be XML the careful reader accepts too. The name of the first that is not,
// empty when all are.
juce::String unsafeValue (const juce::XmlElement& properties)
{
    for (const auto* e : properties.getChildWithTagNameIterator ("VALUE"))
    {
        const auto name = e->getStringAttribute ("name");
        if (name.isEmpty())
            continue;   // the framework ignores a value without a name
        const auto value = e->getFirstChildElement() != nullptr
                               ? e->getFirstChildElement()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                               : e->getStringAttribute ("val");
        if (value.trimStart().startsWithChar ('<') && ! nolvplatform::documentAcceptable (value.toRawUTF8(), value.getNumBytesAsUTF8()))
            return name;
    }
    return {};
}

// Another user's readable file: moved aside, and its bytes written to a new file of this user's
// at the path. The new file gets the permissions any new file of the user's gets (the umask's),
// set by the writer as it makes it, before the rename; none of the other user's bits (theirs may
// be open to all), and nothing is done by path after the rename (another writer of the folder
// may have put a link there by then). When it cannot be moved the file stays and is read; this
// user's saves will then be refused.
SettingsCheck takeOver (const juce::File& file, const juce::MemoryBlock& data)
{
    SettingsCheck check;
    check.outcome = SettingsCheck::Outcome::readable;
    check.why = "belongs to another user or group";
    check.keptAs = setAside (file, ".other-owner");
    if (check.keptAs == juce::File())
        return check;

    nolvplatform::AtomicFileWriter writer (file);
    bool copied = writer.isOpen();
    if (copied && ! data.isEmpty())
        copied = writer.createStream()->write (data.getData(), data.getSize());
    copied = copied && writer.commit();
    if (! copied)
    {
        check.outcome = SettingsCheck::Outcome::setAside;
        check.why << ", and its settings could not be copied into a new file (" << writer.error() << ")";
        return check;
    }
    check.outcome = SettingsCheck::Outcome::takenOver;
    return check;
}
} // namespace

bool belongsToSomeoneElse (const struct stat& st, const struct stat& folder)
{
    const auto uid = ::geteuid();
    if (uid == 0)
        return false;
    if (st.st_uid != uid)
        return true;
    // A new file gets the folder's group in a setgid folder, and its owner may give it any group
    // the process is in.
    if (st.st_gid == ::getegid() || ((folder.st_mode & S_ISGID) != 0 && st.st_gid == folder.st_gid))
        return false;
    std::vector<gid_t> groups ((size_t) juce::jmax (0, ::getgroups (0, nullptr)));
    groups.resize ((size_t) juce::jmax (0, ::getgroups ((int) groups.size(), groups.data())));
    return std::find (groups.begin(), groups.end(), st.st_gid) == groups.end();
}

SettingsCheck checkSettingsFile (const juce::File& file, OwnerCheck ownedBySomeoneElse)
{
    SettingsCheck check;
    struct stat st {};
    const auto path = file.getFullPathName().toStdString();
    if (path.empty() || (::lstat (path.c_str(), &st) != 0 && errno == ENOENT))
        return check;

    juce::MemoryBlock data;
    const auto read = nolvplatform::readRegularFile (path, data, nolvplatform::kMaxDocumentBytes);
    if (read == nolvplatform::ReadResult::missing)
        return check;   // a link to nothing: the framework sees no file
    // (The path itself is a file, not a link: a link's file is not this folder's to move.)
    struct stat folder {};
    if (::stat (file.getParentDirectory().getFullPathName().toRawUTF8(), &folder) != 0)
        folder = {};
    const bool someoneElses = S_ISREG (st.st_mode) && ownedBySomeoneElse (st, folder);
    if (read == nolvplatform::ReadResult::empty)
    {
        if (someoneElses)
            return takeOver (file, data);
        check.outcome = SettingsCheck::Outcome::readable;   // the framework reads no settings from it
        return check;
    }
    if (read != nolvplatform::ReadResult::ok)
        check.why = nolvplatform::describe (read);
    else
    {
        // The framework writes no byte-order mark; a file with one goes aside like any other
        // that is not what it writes.
        const auto xml = nolvpresets::parseXmlText (static_cast<const char*> (data.getData()), data.getSize());
        const auto unsafe = xml != nullptr && xml->hasTagName ("PROPERTIES") ? unsafeValue (*xml) : juce::String();
        if (xml != nullptr && xml->hasTagName ("PROPERTIES") && unsafe.isEmpty())
        {
            if (someoneElses)
                return takeOver (file, data);
            check.outcome = SettingsCheck::Outcome::readable;
            return check;
        }
        check.why = xml == nullptr ? "is not XML the application can read safely"
                  : unsafe.isNotEmpty() ? "holds a value (" + unsafe + ") that is not XML the application can read safely"
                                        : "is not a settings file";
    }

    check.keptAs = setAside (file, ".unreadable");
    check.outcome = check.keptAs != juce::File() ? SettingsCheck::Outcome::setAside : SettingsCheck::Outcome::stuck;
    return check;
}
} // namespace nolvstandalone
