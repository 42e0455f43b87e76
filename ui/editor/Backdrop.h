#pragma once
// The window's backdrop: the wooden case with its grain and screws, and the panel photograph on
// its plate, 800 units high, rendered into a picture at a device pixel scale (EditorBackdrop.cpp).
// The editor's paint blits it; the editor's construction starts rendering it on a worker thread,
// so that the first paint finds it drawn (Ahead).
#include <juce_graphics/juce_graphics.h>

#include <future>
#include <thread>

#include "ui/toolkit/EmbeddedPictures.h"

namespace nolvui::editor
{
inline constexpr float kHeight = 800.0f;

// The picture's size in device pixels for a canvas width and a pixel scale.
juce::Point<int> pixelSize (float width, float pixelScale);

// The backdrop at that size; the plate shows the photograph, or the plain dark surface when there
// is none or it does not decode. Any thread: it draws into a picture of its own and reads nothing
// but its arguments (the photograph is embedded and never changes).
juce::Image render (float width, float pixelScale, nolvui::Source photo);

// A render running on a worker thread: started by the message thread (the editor's constructor,
// for the pixel scale it expects to open at), taken by the message thread (the first paint) if
// the paint wants that size and photograph, waiting for the worker if it is still drawing. A
// render nobody takes is finished and dropped: the destructor joins the worker. With no thread
// to be had there is nothing to take.
class Ahead
{
public:
    Ahead (float width, float pixelScale, nolvui::Source photo);
    ~Ahead();

    // The rendered picture, once; null when this render was for another size or photograph, was
    // taken already, or no worker could be started.
    juce::Image take (juce::Point<int> size, nolvui::Source photo);

private:
    std::future<juce::Image> result;   // valid only while a worker draws or has drawn it
    std::thread worker;
    juce::Point<int> size;
    nolvui::Source photo;
};

// The embedded panel photograph.
nolvui::Source embeddedPhoto();

// The pixel scale an editor built now will most likely paint at: the primary display's scale
// times the UI scale it opens at (a host's own scale, given later, is not known yet).
float expectedPixelScale (bool uiScaleChosen, float storedUiScale);
} // namespace nolvui::editor
