// idle-cost: what an open editor costs while nothing sounds. Puts a bare window of the editor's
// size and then the editor on each of its four pages on the screen (an X display is needed; Xvfb
// will do), lets each settle, and measures the process's CPU time over wall time while the message
// loop runs, as a host's idle message thread would. The bare window is the framework's own floor
// (its window, vertical-blank and event timers); the difference is what the editor adds. Then it
// times the window's polls directly: every 33 ms timer callback of the editor and its displays,
// called back to back, as CPU time per tick and as a share of one core at 30 ticks a second.
//
//   idle-cost [--seconds N] [--rounds R]      (defaults: 12 s per case, 2 rounds, cases alternating)
//
// Prints one JSON line per measurement and a summary table. Nothing is asserted: the machine's
// load (printed with every line) moves the figures.
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/PlatformPaths.h"
#include "ui/editor/PluginEditor.h"
#include "update/UpdateSettings.h"

void nolvInstallQuietXErrorHandler();

namespace
{
using Editor = nolvui::editor::NolvBassSynthAudioProcessorEditor;
constexpr int kW = 1080, kH = 904;

double processCpuSeconds()
{
    rusage u {};
    getrusage (RUSAGE_SELF, &u);
    return (double) u.ru_utime.tv_sec + (double) u.ru_utime.tv_usec * 1.0e-6 + (double) u.ru_stime.tv_sec
           + (double) u.ru_stime.tv_usec * 1.0e-6;
}

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

juce::String loadAverage()
{
    return juce::File ("/proc/loadavg").loadFileAsString().upToFirstOccurrenceOf (" ", false, false);
}

void pump (double seconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) (seconds * 1000.0));
}

// CPU time of the whole process over wall time while the message loop runs, in percent of one core.
double measureLoop (double seconds)
{
    const auto cpu0 = processCpuSeconds();
    const auto t0 = juce::Time::getMillisecondCounterHiRes();
    pump (seconds);
    const auto wall = (juce::Time::getMillisecondCounterHiRes() - t0) / 1000.0;
    return 100.0 * (processCpuSeconds() - cpu0) / wall;
}

// Every 33 ms poll under the component (the editor's own and each display's), as the timer
// thread would call them in one tick.
void collectPolls (juce::Component& c, std::vector<juce::Timer*>& polls)
{
    if (auto* t = dynamic_cast<juce::Timer*> (&c); t != nullptr && t->isTimerRunning() && t->getTimerInterval() == 33)
        polls.push_back (t);
    for (auto* child : c.getChildren())
        collectPolls (*child, polls);
}

struct PollCost
{
    double microsPerTick;
    int polls;
};

PollCost measurePolls (Editor& editor)
{
    std::vector<juce::Timer*> polls;
    collectPolls (editor, polls);
    constexpr int ticks = 600;
    const auto t0 = threadCpuSeconds();
    for (int i = 0; i < ticks; ++i)
        for (auto* t : polls)
            t->timerCallback();
    const auto spent = threadCpuSeconds() - t0;
    pump (0.2);   // anything they asked to repaint is painted outside the figure; idle asks nothing
    return { spent / ticks * 1.0e6, (int) polls.size() };
}

struct Window final : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }
};

void show (juce::Component& c)
{
    c.setOpaque (true);
    c.setTopLeftPosition (0, 0);
    c.addToDesktop (0);
    c.setVisible (true);
}
} // namespace

int main (int argc, char** argv)
{
    double seconds = 12.0;
    int rounds = 2;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String key (argv[i]), value (argv[i + 1]);
        if (key == "--seconds")
            seconds = juce::jlimit (1.0, 600.0, value.getDoubleValue());
        else if (key == "--rounds")
            rounds = juce::jlimit (1, 50, value.getIntValue());
    }

    nolvInstallQuietXErrorHandler();
    // A scratch data folder, with today's update check already made: no fetch runs while measuring.
    const juce::TemporaryFile scratch;
    scratch.getFile().createDirectory();
    nolvplatform::setApplicationDataDirectoryOverride (scratch.getFile());
    {
        nolvupdate::UpdateSettingsFile settings (nolvupdate::UpdateSettingsFile::defaultFile());
        settings.getFile().getParentDirectory().createDirectory();
        settings.setValue ("updateLastCheck", juce::String (juce::Time::currentTimeMillis()));
        settings.save();
    }

    juce::ScopedJuceInitialiser_GUI gui;
    std::unique_ptr<nolvprocessor::NolvBassSynthAudioProcessor> processor (
        dynamic_cast<nolvprocessor::NolvBassSynthAudioProcessor*> (createPluginFilter()));
    // Prepared as a host prepares it, but never processed: nothing sounds.
    processor->prepareToPlay (48000.0, 512);

    const char* const pages[] = { "keys", "fx", "clip", "eq" };
    std::map<juce::String, std::vector<double>> loopCpu, pollMicros;
    std::map<juce::String, int> pollCount;

    for (int round = 0; round < rounds; ++round)
    {
        {
            Window bare;
            bare.setSize (kW, kH);
            show (bare);
            pump (2.0);
            const auto cpu = measureLoop (seconds);
            loopCpu["bare window"].push_back (cpu);
            std::printf ("{\"case\":\"bare window\",\"round\":%d,\"cpu_percent\":%.2f,\"load\":%s}\n", round, cpu,
                         loadAverage().toRawUTF8());
            std::fflush (stdout);
        }
        for (int page = 0; page < 4; ++page)
        {
            const auto name = juce::String ("editor, ") + pages[page];
            std::unique_ptr<juce::AudioProcessorEditor> base (processor->createEditorIfNeeded());
            auto* editor = dynamic_cast<Editor*> (base.get());
            if (editor == nullptr)
                return 1;
            show (*editor);
            editor->selectTab (page);
            pump (2.0);
            const auto cpu = measureLoop (seconds);
            const auto polls = measurePolls (*editor);
            loopCpu[name].push_back (cpu);
            pollMicros[name].push_back (polls.microsPerTick);
            pollCount[name] = polls.polls;
            std::printf ("{\"case\":\"%s\",\"round\":%d,\"cpu_percent\":%.2f,\"polls\":%d,\"poll_us_per_tick\":%.1f,"
                         "\"poll_percent_at_30hz\":%.3f,\"load\":%s}\n",
                         name.toRawUTF8(), round, cpu, polls.polls, polls.microsPerTick,
                         polls.microsPerTick * 30.0 / 1.0e4, loadAverage().toRawUTF8());
            std::fflush (stdout);
            processor->editorBeingDeleted (editor);
            base.reset();
            pump (0.3);
        }
    }

    auto median = [] (std::vector<double> v) {
        std::sort (v.begin(), v.end());
        return v.empty() ? 0.0 : (v.size() % 2 == 1 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]));
    };
    std::printf ("\n%-16s %12s %8s %16s %14s\n", "case", "process CPU", "polls", "poll us/tick", "poll share");
    for (const auto* name : { "bare window", "editor, keys", "editor, fx", "editor, clip", "editor, eq" })
    {
        const auto micros = median (pollMicros[name]);
        if (pollMicros[name].empty())
            std::printf ("%-16s %11.2f%% %8s %16s %14s\n", name, median (loopCpu[name]), "-", "-", "-");
        else
            std::printf ("%-16s %11.2f%% %8d %16.1f %13.3f%%\n", name, median (loopCpu[name]), pollCount[name], micros,
                         micros * 30.0 / 1.0e4);
    }
    processor->releaseResources();
    return 0;
}
