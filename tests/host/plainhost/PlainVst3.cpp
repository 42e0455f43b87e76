/*
 * Drives one VST3 instance at a time through the calls a host makes: load the module, create and
 * connect component and controller, process audio, open and close the editor, then undo it all.
 * Module holds what outlasts an instance (library, factory, chosen class, X connection), and
 * Instance the interface pointers of the current one. The plug-in calls back into small host
 * objects for the application, the events and the editor's frame. The constructor must have
 * succeeded before createInstance, which uses the factory unchecked.
 */
#include "PlainVst3.h"

#define INIT_CLASS_IID
#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
// The interfaces' identifiers, defined once in the program (INIT_CLASS_IID).
#include "pluginterfaces/base/funknown.cpp"

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
// Atomic because Xlib calls the one process-wide handler on whichever thread meets the error,
// which may be one of the plug-in's own.
std::atomic<int> xErrors { 0 };
int countXError (Display*, XErrorEvent*) { ++xErrors; return 0; }

double msSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

// The host's objects live as long as the program: no reference counting.
template <typename Interface>
struct Unowned : Interface
{
    // Answers for FUnknown and the one interface the object implements. Any other request gets
    // null and kNoInterface, which is how a plug-in learns that the host lacks an optional
    // interface.
    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (iid, FUnknown::iid) || FUnknownPrivate::iidEqual (iid, Interface::iid))
        {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

struct HostApplication : Unowned<IHostApplication>
{
    tresult PLUGIN_API getName (String128 name) override
    {
        const char* text = "plain host";
        // The assignment is also the loop's test, so the terminating zero is copied before the
        // loop stops: 10 characters and the zero, well within the 128.
        for (int i = 0; (name[i] = (char16) text[i]) != 0; ++i) {}
        return kResultOk;
    }
    // This host makes no objects for the plug-in, messages included; the pointer is cleared so
    // that a caller who checks only that sees the refusal.
    tresult PLUGIN_API createInstance (TUID, TUID, void** obj) override
    {
        *obj = nullptr;
        return kResultFalse;
    }
};

struct EventList : Unowned<IEventList>
{
    std::vector<Event> events;
    int32 PLUGIN_API getEventCount() override { return (int32) events.size(); }
    tresult PLUGIN_API getEvent (int32 i, Event& e) override
    {
        if (i < 0 || i >= (int32) events.size())
            return kResultFalse;
        e = events[(size_t) i];
        return kResultOk;
    }
    tresult PLUGIN_API addEvent (Event& e) override
    {
        events.push_back (e);
        return kResultOk;
    }
};

// No IRunLoop: the plug-in's own message thread is all that runs the editor's events.
struct Frame : Unowned<IPlugFrame>
{
    // Grants the size asked for at once: the view gets it back through onSize, and that result
    // becomes the answer.
    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* rect) override { return view->onSize (rect); }
};

// The plug-in is given the addresses of these two, so they are program-wide objects that outlive
// each instance and view.
HostApplication hostApplication;
Frame frame;
} // namespace

int plainhost::xErrorsSeen() { return xErrors.load(); }
void plainhost::installXErrorCounter() { XSetErrorHandler (countXError); }

struct plainhost::Vst3Host::Module
{
    void* handle = nullptr;
    IPluginFactory* factory = nullptr;
    TUID componentClass {};
    bool (*exitModule)() = nullptr;
    Display* display = nullptr;   // the host's own connection, opened for the first editor
};

// Each non-null pointer here owns one reference, which destroyInstance releases. Null marks a step
// that was not reached or an interface the plug-in does not have, so a half-made instance can be
// taken down the same way.
struct plainhost::Vst3Host::Instance
{
    IComponent* component = nullptr;
    IEditController* controller = nullptr;
    IAudioProcessor* processor = nullptr;
    IConnectionPoint* componentPoint = nullptr;
    IConnectionPoint* controllerPoint = nullptr;
    bool separateController = false;
    bool active = false;
};

plainhost::Vst3Host::Vst3Host (const std::string& binary)
    : module (std::make_unique<Module>())
{
    module->handle = dlopen (binary.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module->handle == nullptr)
    {
        why = std::string ("dlopen: ") + dlerror();
        return;
    }
    auto enter = reinterpret_cast<bool (*) (void*)> (dlsym (module->handle, "ModuleEntry"));
    module->exitModule = reinterpret_cast<bool (*)()> (dlsym (module->handle, "ModuleExit"));
    auto getFactory = reinterpret_cast<IPluginFactory* (*)()> (dlsym (module->handle, "GetPluginFactory"));
    if (enter == nullptr || getFactory == nullptr || ! enter (module->handle))
    {
        why = "no VST3 entry points, or ModuleEntry refused";
        return;
    }
    module->factory = getFactory();
    if (module->factory == nullptr)
    {
        why = "no factory";
        return;
    }
    // A factory may list other classes too, such as a separate controller, so the category is
    // compared and the first audio effect wins. Returning from inside the loop leaves why empty,
    // which is what ok() tests.
    for (int32 i = 0; i < module->factory->countClasses(); ++i)
    {
        PClassInfo info;
        if (module->factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
        {
            std::memcpy (module->componentClass, info.cid, sizeof (TUID));
            return;
        }
    }
    why = "no audio effect class";
}

plainhost::Vst3Host::~Vst3Host()
{
    // The instance and the factory run code from the library, so both go before ModuleExit, and
    // that before dlclose.
    destroyInstance();
    if (module->factory != nullptr)
        module->factory->release();
    if (module->exitModule != nullptr)
        module->exitModule();
    if (module->handle != nullptr)
        dlclose (module->handle);
    if (module->display != nullptr)
        XCloseDisplay (module->display);
}

bool plainhost::Vst3Host::createInstance()
{
    destroyInstance();
    instance = std::make_unique<Instance>();
    auto& in = *instance;
    if (module->factory->createInstance (module->componentClass, IComponent::iid, (void**) &in.component) != kResultOk
        || in.component == nullptr)
    {
        why = "createInstance gave no component";
        return false;
    }
    in.component->initialize (&hostApplication);

    // A plug-in comes in one of two shapes. Either the component is its own controller and this
    // query succeeds, or it names a controller class that the factory must create, initialise and
    // connect. If neither works, the controller stays null: the instance still plays, and
    // editorCycle returns early.
    if (in.component->queryInterface (IEditController::iid, (void**) &in.controller) != kResultOk || in.controller == nullptr)
    {
        TUID controllerClass {};
        if (in.component->getControllerClassId (controllerClass) == kResultOk
            && module->factory->createInstance (controllerClass, IEditController::iid, (void**) &in.controller) == kResultOk
            && in.controller != nullptr)
        {
            in.separateController = true;
            in.controller->initialize (&hostApplication);
            in.component->queryInterface (IConnectionPoint::iid, (void**) &in.componentPoint);
            in.controller->queryInterface (IConnectionPoint::iid, (void**) &in.controllerPoint);
            if (in.componentPoint != nullptr && in.controllerPoint != nullptr)
            {
                // Each side is told of the other, since a connection point sends only to the peer
                // it was given.
                in.componentPoint->connect (in.controllerPoint);
                in.controllerPoint->connect (in.componentPoint);
            }
        }
    }

    if (in.component->queryInterface (IAudioProcessor::iid, (void**) &in.processor) != kResultOk || in.processor == nullptr)
    {
        why = "the component is no audio processor";
        return false;
    }
    // VST3 fixes this order: the setup and the buses are settled while the component is inactive,
    // then it is activated, and processing starts last. The 512 is the largest block allowed and
    // matches blockSize in play.
    ProcessSetup setup { kRealtime, kSample32, 512, 48000.0 };
    in.processor->setupProcessing (setup);
    in.component->activateBus (kAudio, kOutput, 0, true);
    in.component->activateBus (kEvent, kInput, 0, true);
    in.component->setActive (true);
    in.processor->setProcessing (true);
    in.active = true;
    return true;
}

float plainhost::Vst3Host::play (int blocks)
{
    if (instance == nullptr || instance->processor == nullptr)
        return 0.0f;
    constexpr int blockSize = 512;
    std::vector<float> left (blockSize), right (blockSize);
    float* channels[] = { left.data(), right.data() };
    AudioBusBuffers out {};
    out.numChannels = 2;
    out.channelBuffers32 = channels;
    EventList events;
    ProcessContext context {};
    context.sampleRate = 48000.0;
    context.tempo = 120.0;
    context.state = ProcessContext::kPlaying | ProcessContext::kTempoValid;
    float peak = 0.0f;
    for (int b = 0; b < blocks; ++b)
    {
        // Only the first block carries the note-on. Later ones pass an empty list, and with no
        // note-off the note goes on sounding.
        events.events.clear();
        if (b == 0)
        {
            Event e {};
            e.type = Event::kNoteOnEvent;
            e.noteOn.pitch = 40;
            e.noteOn.velocity = 0.8f;
            // -1 means the host gives the note no identifier. The fields left at zero put it on
            // bus 0, channel 0, at the block's first sample.
            e.noteOn.noteId = -1;
            events.events.push_back (e);
        }
        ProcessData data {};
        data.processMode = kRealtime;
        data.symbolicSampleSize = kSample32;
        data.numSamples = blockSize;
        data.numOutputs = 1;
        data.outputs = &out;
        data.inputEvents = &events;
        data.processContext = &context;
        instance->processor->process (data);
        // Moves the song position on by what was just played: 24 blocks end at 12288 samples, or
        // 0.256 s.
        context.projectTimeSamples += blockSize;
        for (int i = 0; i < blockSize; ++i)
            peak = std::max ({ peak, std::abs (left[(size_t) i]), std::abs (right[(size_t) i]) });
    }
    return peak;
}

plainhost::EditorCycle plainhost::Vst3Host::editorCycle (int holdMs)
{
    EditorCycle cycle;
    if (instance == nullptr || instance->controller == nullptr)
        return cycle;
    // Opened once and kept for later cycles, before the clock starts, so connecting is not counted
    // in openMs.
    if (module->display == nullptr)
        module->display = XOpenDisplay (nullptr);
    auto* display = module->display;

    const auto opening = std::chrono::steady_clock::now();
    IPlugView* view = instance->controller->createView (ViewType::kEditor);
    cycle.viewMade = view != nullptr;
    if (view == nullptr || display == nullptr)
    {
        cycle.openMs = msSince (opening);
        if (view != nullptr)
            view->release();
        return cycle;
    }
    ViewRect size;
    view->getSize (&size);
    // X refuses a window with a zero side, so a view that reports an empty size still gets 1 by 1.
    const auto window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0,
                                             (unsigned) std::max (1, size.getWidth()), (unsigned) std::max (1, size.getHeight()), 0, 0, 0);
    XMapWindow (display, window);
    // Without the flush the create and map requests could still sit in Xlib's buffer when the
    // plug-in uses the window from a connection of its own.
    XFlush (display);
    // Set before attached, so that a view that asks for another size while attaching has a frame
    // to ask.
    view->setFrame (&frame);
    cycle.attached = view->attached ((void*) window, kPlatformTypeX11EmbedWindowID) == kResultOk;
    cycle.openMs = msSince (opening);

    // The host goes on with its own events meanwhile, as its loop would.
    const auto holding = std::chrono::steady_clock::now();
    // The body runs at least once, so a holdMs of 0 still reads the waiting events and sleeps 1
    // ms. XPending guards XNextEvent, which would block on an empty queue.
    do
    {
        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    } while (msSince (holding) < holdMs);

    const auto closing = std::chrono::steady_clock::now();
    if (cycle.attached)
        view->removed();
    view->setFrame (nullptr);
    view->release();
    cycle.closeMs = msSince (closing);
    // Destroying a window destroys its children too, so the view is removed and released first,
    // while its own windows still exist.
    XDestroyWindow (display, window);
    XFlush (display);
    return cycle;
}

// Undoes createInstance from the end backwards: processing stops before deactivation, the two
// sides are disconnected before either is terminated, and the component goes last.
void plainhost::Vst3Host::destroyInstance()
{
    if (instance == nullptr)
        return;
    auto& in = *instance;
    if (in.active)
    {
        in.processor->setProcessing (false);
        in.component->setActive (false);
    }
    if (in.processor != nullptr)
        in.processor->release();
    if (in.componentPoint != nullptr && in.controllerPoint != nullptr)
    {
        in.componentPoint->disconnect (in.controllerPoint);
        in.controllerPoint->disconnect (in.componentPoint);
    }
    if (in.componentPoint != nullptr)
        in.componentPoint->release();
    if (in.controllerPoint != nullptr)
        in.controllerPoint->release();
    if (in.controller != nullptr)
    {
        // When the component is its own controller, both pointers lead to the same object, which
        // the component's terminate below covers; only the extra reference is dropped here.
        if (in.separateController)
            in.controller->terminate();
        in.controller->release();
    }
    if (in.component != nullptr)
    {
        in.component->terminate();
        in.component->release();
    }
    instance.reset();
}
