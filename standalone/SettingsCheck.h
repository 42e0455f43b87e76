#pragma once
#include <juce_core/juce_core.h>
#include <sys/stat.h>

// The Standalone application's own settings file (the framework's properties file,
// ~/.config/Nolv Bass Synth.settings), looked at before the framework reads it.
//
// The framework reads that file with its own XML parser, which spins for ever on some damaged
// files (a processing instruction followed by text inside an element) and, like any plain open,
// waits for ever on a FIFO. So the file is read first through the careful reader (a regular file,
// opened without blocking, bounded, plain XML with the "PROPERTIES" root the framework writes),
// and so is every value in it that the framework will parse as XML again (the audio set-up).
// Anything else at the path is moved aside, under a name beside it, so the application starts
// with its defaults and nothing is lost.
//
// A readable file that belongs to another user (one left by a run with sudo) could never be
// replaced by this user's saves (the careful writer keeps a file's owner, which only the
// super-user can give away). It is moved aside too, and its settings are copied into a new file
// of this user's in its place (with the permissions the user's umask gives a new file), so they
// go on being read and written. Message thread, before the main window exists.
namespace nolvstandalone
{
struct SettingsCheck
{
    enum class Outcome
    {
        absent,      // nothing there: the framework starts afresh
        readable,    // a settings file the framework may read (an empty one too)
        setAside,    // unreadable, now at keptAs
        takenOver,   // another user's, now at keptAs; a copy of this user's stands at the path
        stuck        // unreadable, and it could not be moved: the file must not be read at all
    };

    Outcome outcome = Outcome::absent;
    juce::File keptAs;
    juce::String why;   // why it was not readable, or whose it was
};

// Whether a file of this status, in a folder of that status, belongs to someone else than this
// process as far as replacing it goes: the owner is another user, or the group one a new file of
// this process's could not have there (neither one the process is in nor, in a setgid folder, the
// folder's, which every new file there gets). Nothing belongs to someone else for the super-user.
using OwnerCheck = bool (*) (const struct stat& file, const struct stat& folder);
bool belongsToSomeoneElse (const struct stat& file, const struct stat& folder);

// ownedBySomeoneElse stands in for the process's own ids (tests run as the super-user).
SettingsCheck checkSettingsFile (const juce::File& file, OwnerCheck ownedBySomeoneElse = belongsToSomeoneElse);
} // namespace nolvstandalone
