// The framework's own connection to the X server, made at start for the test programs that put
// windows on the screen. The framework connects once, when first asked, trying twice at once; a
// busy server turns a connection away now and then (EAGAIN, see XConnection.h), and the process
// would then have no screen at all. Its attempt is dropped and made again until it has one.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <cstdlib>
#include <thread>

void nolvConnectFrameworkToX()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return;   // no server to wait for: the tests that need one fail on their own
    const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (juce::XWindowSystem::getInstance()->getDisplay() == nullptr && std::chrono::steady_clock::now() < giveUpAt)
    {
        juce::XWindowSystem::deleteInstance();
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
}
