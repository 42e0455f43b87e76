#pragma once
// The built VST3 hosted through its interfaces alone: no framework on the host's side, every call
// on the program's one thread, and no run loop offered to the editor (a host's IRunLoop is
// optional on Linux), which is embedded in a plain X window on the DISPLAY's server.
#include <memory>
#include <string>

namespace plainhost
{
struct EditorCycle
{
    double openMs = 0;    // createView and attached
    double closeMs = 0;   // removed and the view's release
    bool viewMade = false, attached = false;
};

class Vst3Host
{
public:
    explicit Vst3Host (const std::string& binary);   // loads the module; see ok()
    ~Vst3Host();                                      // frees an instance left, lets the module go

    bool ok() const { return why.empty(); }
    const std::string& failure() const { return why; }

    // A component and its controller, initialised, connected and processing; false (failure()
    // says why) when none was made.
    bool createInstance();
    // A held note for the given 512-sample blocks at 48 kHz: the output's peak.
    float play (int blocks);
    // The editor made, attached to a new mapped window, left for holdMs while the host reads its
    // own X events, removed and released.
    EditorCycle editorCycle (int holdMs);
    void destroyInstance();

private:
    struct Module;
    struct Instance;
    std::unique_ptr<Module> module;
    std::unique_ptr<Instance> instance;
    std::string why;
};

// X errors reported to the program (its handler keeps Xlib's default from ending it).
int xErrorsSeen();
void installXErrorCounter();
} // namespace plainhost
