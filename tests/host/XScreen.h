#pragma once
// The X screen through its own connection (see XScreen.cpp): grabs, pointer and mapped windows.
#include <cstdint>
#include <string>
#include <vector>

namespace xscreen
{
struct Size
{
    int width = 0, height = 0;
};
struct Window
{
    int x, y, width, height;
    std::string name;
};

// The root window's pixels in the rectangle as opaque 0xAARRGGBB, row by row.
bool grab (int x, int y, int w, int h, std::vector<uint32_t>& argb);
Size screenSize();
// The pointer moved and its left button pressed or released, as a user would (XTest).
bool moveTo (int x, int y);
bool button (bool down);
// The mapped top-level windows (children of the root), with their names.
std::vector<Window> topLevelWindows();
// The same on another display, entered with an MIT-MAGIC-COOKIE-1 of 16 bytes.
std::vector<Window> topLevelWindowsOn (const std::string& display, const unsigned char* cookie);
} // namespace xscreen
