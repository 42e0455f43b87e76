# The VST3 and LV2 plug-ins are built with a copy of the framework's plug-in message thread (the
# thread a plug-in on Linux runs the framework's messages on when the host runs none), changed at
# configure time (cmake/FrameworkCopy.cmake says how). The VST3 wrapper's copy
# (cmake/PatchedVst3Wrapper.cmake) and the LV2 wrapper's (cmake/PatchedLv2Wrapper.cmake) include
# it in place of the installed header.
#
# 1. A refused start is known at once. The thread is started from every instance's constructor
#    (the first one alive), from a VST3 editor's close and an LV2 UI's, and the starter waited up
#    to 10 s for the new thread to say it runs; at a thread limit no thread runs to say so, and
#    every instance and every editor held the host's thread for the whole 10 s. A start the system
#    refuses now returns at once and is remembered (startWasRefused), with a line on stderr the
#    first time: the instance plays without the thread, and the VST3 editor asks again when it
#    opens.
include(${CMAKE_CURRENT_LIST_DIR}/FrameworkCopy.cmake)

set(NOLV_MESSAGE_THREAD_COPY "${CMAKE_BINARY_DIR}/framework-copies/juce_LinuxMessageThread.h")
nolv_copy_read(nolv_message_thread "${JUCE_MODULES_DIR}/juce_audio_plugin_client/utility/juce_LinuxMessageThread.h")

nolv_copy_change(nolv_message_thread "message thread: a refused start known at once"
[=[    void start()
    {
        startThread (Priority::high);

        // Wait for setCurrentThreadAsMessageThread() and getInstance to be executed
        // before leaving this method
        threadInitialised.wait (10000);
    }
]=]
[=[    void start()
    {
        // At a thread limit no thread runs to signal threadInitialised: waiting for it held the
        // host's thread for the whole timeout.
        const auto refusedBefore = startRefused.load();
        startRefused = ! startThread (Priority::high) && ! isThreadRunning();

        if (startRefused)
        {
            // Said once until a start goes through again.
            if (! refusedBefore)
                std::cerr << JucePlugin_Name ": the plug-in's message thread could not be started (the process is at "
                             "its thread limit); the plug-in plays, and its editor opens only in a host that runs "
                             "its events" << std::endl;
            return;
        }

        // Wait for setCurrentThreadAsMessageThread() and getInstance to be executed
        // before leaving this method
        threadInitialised.wait (10000);
    }

    // The last start was refused: no thread of the plug-in's runs the framework's messages.
    // Host threads.
    bool startWasRefused() const noexcept  { return startRefused; }
]=])
nolv_copy_change(nolv_message_thread "message thread: the refusal remembered"
[=[    WaitableEvent threadInitialised;
]=]
[=[    WaitableEvent threadInitialised;
    std::atomic<bool> startRefused { false };
]=])

nolv_copy_write("${NOLV_MESSAGE_THREAD_COPY}" "${nolv_message_thread}")
