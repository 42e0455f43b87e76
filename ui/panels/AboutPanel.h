#pragma once
// The about panel: the instrument shown as the rear of a hardware unit. A photograph of a rear
// panel fills it, its sockets are labelled, and a worn metal rating plate carries the logo and
// seven rows of text. It paints only from its size, so every paint at one size is the same
// picture (the plate's scratches come from a fixed seed).
//
// The editor owns one and adds it hidden; to open it: give it its whole area, show it and bring
// it to the front. Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace nolvui::panels
{
class AboutPanel : public juce::Component
{
public:
    // With the embedded photograph and logo, decoded when the panel is first painted and let go
    // when it is hidden (the pictures are shared with other open editors of the process).
    AboutPanel();
    // With the given pictures; an invalid one is drawn as absent (plain backdrop, empty logo box).
    AboutPanel (juce::Image photo, juce::Image logo);

    // Called by the close button.
    std::function<void()> onClose;

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

    juce::TextButton& getCloseButton() noexcept { return closeButton; }

    // The seed of the plate's texture: any constant, the same at every paint.
    static constexpr juce::int64 kTextureSeed = 0x4e6f6c76;

private:
    void paintBackdrop (juce::Graphics&, float w, float h) const;
    void paintPlate (juce::Graphics&, float w, float h) const;

    void takeEmbeddedPictures();

    bool embedded = false;        // the pictures are the embedded ones, taken while shown
    bool picturesTaken = false;   // since the panel was last shown
    juce::Image photo;
    juce::Image logo;
    juce::TextButton closeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPanel)
};
} // namespace nolvui::panels
