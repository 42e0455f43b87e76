// A host with no framework, for the host tests: it loads the built VST3 or LV2 binary, makes
// instances one after another (the module stays loaded between them, as a host keeps it), plays a
// held note on each, for the VST3 opens and closes the editor in a plain X window with no run
// loop, and says how long each step took, one line per step as it ends:
//
//   instance 1 create_ms=12.5 peak=0.3826
//   editor 1.1 open_ms=80.1 close_ms=20.4 attached=1
//   instance 1 destroy_ms=4.0
//   x_errors=141
//   done
//
// Thread starts can be refused from a chosen instance on, as at a thread limit (RefusedThreads.h).
// Exit status 0 when every instance was made and played, 1 when one was not, 2 on bad arguments
// or a binary that does not load.
#include "PlainLv2.h"
#include "PlainVst3.h"
#include "RefusedThreads.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

namespace
{
struct Options
{
    std::string format, binary;
    int instances = 1;
    int refuseFrom = 0;          // thread starts refused from this instance on (1: before loading)
    bool threadsForEditor = false;   // refusal lifted before each instance's editor opens
    int editorCycles = 0;
    int holdMs = 20;
};

int usage()
{
    std::fprintf (stderr, "usage: nolv_plain_host vst3|lv2 BINARY [--instances N] [--refuse-threads-from N]\n"
                          "       [--threads-for-editor] [--editor-cycles N] [--hold-ms N]\n");
    return 2;
}

bool parse (int argc, char** argv, Options& o)
{
    if (argc < 3)
        return false;
    o.format = argv[1];
    o.binary = argv[2];
    for (int i = 3; i < argc; ++i)
    {
        const std::string word = argv[i];
        const bool hasValue = i + 1 < argc;
        if (word == "--threads-for-editor")
            o.threadsForEditor = true;
        else if (word == "--instances" && hasValue)
            o.instances = std::atoi (argv[++i]);
        else if (word == "--refuse-threads-from" && hasValue)
            o.refuseFrom = std::atoi (argv[++i]);
        else if (word == "--editor-cycles" && hasValue)
            o.editorCycles = std::atoi (argv[++i]);
        else if (word == "--hold-ms" && hasValue)
            o.holdMs = std::atoi (argv[++i]);
        else
            return false;
    }
    return (o.format == "vst3" || o.format == "lv2") && o.instances > 0;
}

double msSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

// Makes, plays and frees the instances; editors only where the host has them (VST3).
template <typename Host>
int run (Host& host, const Options& o)
{
    constexpr int blocks = 24;   // a quarter second at 48 kHz
    bool allPlayed = true;
    for (int n = 1; n <= o.instances; ++n)
    {
        if (n == o.refuseFrom)
            plainhost::refuseThreadStarts (true);
        const auto creating = std::chrono::steady_clock::now();
        const bool made = host.createInstance();
        const double createMs = msSince (creating);
        if (! made)
        {
            std::printf ("instance %d create_ms=%.1f failed: %s\n", n, createMs, host.failure().c_str());
            allPlayed = false;
            continue;
        }
        const float peak = host.play (blocks);
        std::printf ("instance %d create_ms=%.1f peak=%.4f\n", n, createMs, peak);
        allPlayed = allPlayed && peak > 0.01f;

        if constexpr (std::is_same_v<Host, plainhost::Vst3Host>)
        {
            if (o.threadsForEditor && o.editorCycles > 0)
                plainhost::refuseThreadStarts (false);
            for (int c = 1; c <= o.editorCycles; ++c)
            {
                const auto cycle = host.editorCycle (o.holdMs);
                std::printf ("editor %d.%d open_ms=%.1f close_ms=%.1f attached=%d%s\n", n, c, cycle.openMs, cycle.closeMs,
                             cycle.attached ? 1 : 0, cycle.viewMade ? "" : " no_view");
            }
            if (o.threadsForEditor && o.refuseFrom > 0 && n >= o.refuseFrom)
                plainhost::refuseThreadStarts (true);
        }

        const auto destroying = std::chrono::steady_clock::now();
        host.destroyInstance();
        std::printf ("instance %d destroy_ms=%.1f\n", n, msSince (destroying));
    }
    std::printf ("x_errors=%d\n", plainhost::xErrorsSeen());
    std::printf ("done\n");
    return allPlayed ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    setvbuf (stdout, nullptr, _IONBF, 0);
    Options o;
    if (! parse (argc, argv, o))
        return usage();
    // Xlib's default handler would end the program at the first error the editor's X calls cause.
    plainhost::installXErrorCounter();
    if (o.refuseFrom == 1)
        plainhost::refuseThreadStarts (true);

    if (o.format == "vst3")
    {
        plainhost::Vst3Host host (o.binary);
        if (! host.ok())
            return std::fprintf (stderr, "%s\n", host.failure().c_str()), 2;
        return run (host, o);
    }
    plainhost::Lv2Host host (o.binary);
    if (! host.ok())
        return std::fprintf (stderr, "%s\n", host.failure().c_str()), 2;
    return run (host, o);
}
