# The VST3 plug-in is built with a copy of the framework's VST3 wrapper, changed at configure time
# (cmake/FrameworkCopy.cmake says how):
#
# 1. Includes: the wrapper's own headers by module path (the copy lives in the build folder), and
#    the plug-in message thread's copy (cmake/PatchedMessageThread.cmake) for the installed one.
# 2. One thread at a time on the editor's X connection. A host that gives the editor no run loop
#    calls attached (and onSize) on its own thread while the plug-in's message thread reads and
#    handles the same connection's events. The wrapper made the window there without the message
#    lock: two threads in Xlib at once, and without a window manager (whose properties the
#    framework asks for, and the server answers each ask with BadAtom) Xlib's error path
#    deadlocked them, the host frozen for good. attached and onSize now hold the message lock:
#    the message thread waits outside Xlib until they return.
# 3. An editor nothing would run is refused. When the plug-in's message thread could not be
#    started (a thread limit) and the host gives no run loop either, no thread would ever paint
#    the window or read its input: attached says no, with a line on stderr. The editor first asks
#    for the thread again, since threads may have come free since the instance was made.
include(${CMAKE_CURRENT_LIST_DIR}/FrameworkCopy.cmake)

set(NOLV_VST3_WRAPPER_COPY "${CMAKE_BINARY_DIR}/framework-copies/juce_VST3_Wrapper.cpp")
nolv_copy_read(nolv_vst3_wrapper "${JUCE_MODULES_DIR}/juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp")

nolv_copy_change(nolv_vst3_wrapper "includes: by module path, and the message thread's copy"
[=[#include "../utility/juce_CheckSettingMacros.h"
#include "../utility/juce_IncludeSystemHeaders.h"
#include "../utility/juce_IncludeModuleHeaders.h"
#include "../utility/juce_WindowsHooks.h"
#include "../utility/juce_LinuxMessageThread.h"
]=]
"#include <juce_audio_plugin_client/utility/juce_CheckSettingMacros.h>
#include <juce_audio_plugin_client/utility/juce_IncludeSystemHeaders.h>
#include <juce_audio_plugin_client/utility/juce_IncludeModuleHeaders.h>
#include <juce_audio_plugin_client/utility/juce_WindowsHooks.h>
#include \"${NOLV_MESSAGE_THREAD_COPY}\"
")

nolv_copy_change(nolv_vst3_wrapper "editor: a refused message thread asked for again"
[=[              pluginInstance (*p.get())
        {
            createContentWrapperComponentIfNeeded();
]=]
[=[              pluginInstance (*p.get())
        {
           #if JUCE_LINUX || JUCE_BSD
            // Threads may have come free since the instance met the limit.
            if (messageThread->startWasRefused())
                messageThread->start();
           #endif

            createContentWrapperComponentIfNeeded();
]=])

nolv_copy_change(nolv_vst3_wrapper "editor: attached refused without any loop, else under the message lock"
[=[           #if JUCE_LINUX || JUCE_BSD
            eventHandler->registerHandlerForFrame (plugFrame);
           #endif

            systemWindow = parent;
]=]
[=[           #if JUCE_LINUX || JUCE_BSD
            const auto hostGivesRunLoop = [this]
            {
                Steinberg::Linux::IRunLoop* loop = nullptr;

                if (plugFrame == nullptr
                    || plugFrame->queryInterface (Steinberg::Linux::IRunLoop::iid, (void**) &loop) != kResultOk
                    || loop == nullptr)
                    return false;

                loop->release();
                return true;
            };

            // No thread of ours and no loop of the host's: nothing would ever paint the window
            // or read its input.
            if (messageThread->startWasRefused() && ! hostGivesRunLoop())
            {
                std::cerr << JucePlugin_Name ": the editor was not opened: the plug-in's message thread could not "
                             "be started (the process is at its thread limit) and the host runs no loop for it" << std::endl;
                return kResultFalse;
            }

            eventHandler->registerHandlerForFrame (plugFrame);

            // The message thread reads this X connection's events; Xlib deadlocks two threads
            // that use one connection at once. Held until attached returns, the lock keeps that
            // thread waiting outside Xlib while this one makes and sizes the window.
            const MessageManagerLock mmLock;
           #endif

            systemWindow = parent;
]=])

nolv_copy_change(nolv_vst3_wrapper "editor: onSize under the message lock"
[=[                if (component != nullptr)
                {
                    component->setSize (rect.getWidth(), rect.getHeight());
]=]
[=[                if (component != nullptr)
                {
                   #if JUCE_LINUX || JUCE_BSD
                    // As in attached: the window's X calls, not beside the message thread's.
                    const MessageManagerLock mmLock;
                   #endif

                    component->setSize (rect.getWidth(), rect.getHeight());
]=])

nolv_copy_write("${NOLV_VST3_WRAPPER_COPY}" "${nolv_vst3_wrapper}")

# The VST3 format target compiles the copy in place of the framework's (which only includes the
# wrapper).
nolv_copy_compile_instead(juce_audio_plugin_client_VST3 juce_audio_plugin_client_VST3.cpp "${NOLV_VST3_WRAPPER_COPY}")
