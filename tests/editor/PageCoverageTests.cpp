// Every page and overlay of the editor, painted as a host shows it, checked for what a user would
// call a broken page: a part of the layout that paints nothing, or one that sits partly outside
// its parent and so is cut off. Not a pixel-for-pixel comparison: each visible component is
// painted on its own and must put something on its area, and must fit inside its parent.
#include <gtest/gtest.h>

#include "tests/update/UpdateTestSupport.h"
#include "tests/editor/EditorProbe.h"
#include "tests/editor/EditorSupport.h"

using namespace editortest;

namespace
{
// How many pixels of a component's area its own painting (children included) covers, and the
// share of its area that is.
struct Painted
{
    int pixels;
    float share;
};
Painted painted (juce::Component& c)
{
    const auto image = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt (x, y).getAlpha() > 16 ? 1 : 0;
    const int total = image.getWidth() * image.getHeight();
    return { count, total > 0 ? (float) count / (float) total : 0.0f };
}

bool showsText (juce::Component& c)
{
    if (auto* label = dynamic_cast<juce::Label*> (&c))
        return label->getText().isNotEmpty();
    if (auto* button = dynamic_cast<juce::Button*> (&c))
        return button->getButtonText().isNotEmpty();
    return true;
}

struct Finding
{
    juce::String path, what;
};

// Walks the visible tree under root: each component that is large enough to be a region of the
// layout paints at least a sliver of its area, and none reaches outside its parent.
void inspect (juce::Component& c, const juce::String& path, std::vector<Finding>& findings, int& regions)
{
    for (auto* child : c.getChildren())
    {
        if (! child->isVisible() || child->getWidth() <= 0 || child->getHeight() <= 0)
            continue;
        const auto name = path + "/" + (child->getName().isNotEmpty() ? child->getName()
                                                                       : juce::String (typeid (*child).name()));
        if (! c.getLocalBounds().expanded (1).contains (child->getBounds()))
            findings.push_back ({ name, "reaches outside its parent: " + child->getBounds().toString() + " in "
                                            + c.getLocalBounds().toString() });
        if (child->getWidth() * child->getHeight() >= 64 && showsText (*child))
        {
            ++regions;
            if (painted (*child).pixels < 8)
                findings.push_back ({ name, "paints nothing on " + child->getBounds().toString() });
        }
        // A text field's insides are empty while it is, and a list's rows are meant to run past
        // the window they scroll in.
        if (dynamic_cast<juce::TextEditor*> (child) == nullptr && dynamic_cast<juce::Viewport*> (child) == nullptr)
            inspect (*child, name, findings, regions);
    }
}
} // namespace

TEST (PageCoverage, EveryPageAndOverlayPaintsEachRegionInsideItsParent)
{
    updatetest::CheckedJustNow noUpdateCheck;
    auto plugin = makePlugin();
    OpenEditor editor (*plugin);
    auto& e = *editor;

    auto* presetName = EditorProbe::member (e, "presetName");
    auto* clipName = EditorProbe::member (e, "clipName");
    auto close = [&] {
        for (const auto* n : { "presetBrowser", "clipBrowser", "aboutPanel" })
            EditorProbe::member (e, n)->setVisible (false);
    };
    auto overlay = [&] (const char* n) {
        auto* c = EditorProbe::member (e, n);
        c->setBounds (e.getLocalBounds());
        c->setVisible (true);
        c->toFront (false);
    };

    struct View
    {
        const char* name;
        std::function<void()> show;
        const char* top;   // the overlay that lies over the page, or nullptr
        int minRegions;    // components of the view's layout at least (the about panel paints itself whole)
    };
    const View views[] = {
        { "keys", [&] { e.selectTab (0); }, nullptr, 40 },
        { "fx-delay", [&] { e.selectTab (1); EditorProbe::fxSlot (e, 0).onSelect (0); }, "fxPanel", 12 },
        { "fx-chorus", [&] { EditorProbe::fxSlot (e, 1).onSelect (1); }, "fxPanel", 12 },
        { "fx-distortion", [&] { EditorProbe::fxSlot (e, 2).onSelect (2); }, "fxPanel", 12 },
        { "fx-reverb", [&] { EditorProbe::fxSlot (e, 3).onSelect (3); }, "fxPanel", 12 },
        { "fx-comp", [&] { EditorProbe::fxSlot (e, 4).onSelect (4); }, "fxPanel", 12 },
        { "clip", [&] { e.selectTab (2); }, "clipPanel", 10 },
        { "eq", [&] { e.selectTab (3); }, nullptr, 40 },
        { "preset-browser", [&] { e.selectTab (0); dynamic_cast<juce::Button*> (presetName) != nullptr
                                                       ? dynamic_cast<juce::Button*> (presetName)->triggerClick()
                                                       : overlay ("presetBrowser"); }, "presetBrowser", 10 },
        { "bassline-browser", [&] { close(); e.selectTab (2); juce::ignoreUnused (clipName); overlay ("clipBrowser"); },
          "clipBrowser", 5 },
        { "about", [&] { close(); e.selectTab (0); overlay ("aboutPanel"); }, "aboutPanel", 0 },
    };
    for (const auto& view : views)
    {
        SCOPED_TRACE (view.name);
        view.show();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (80);
        const auto image = snapshot (e);
        writeSnapshot (image, juce::String ("coverage-") + view.name);
        ASSERT_EQ (image.getWidth(), 1080);
        ASSERT_EQ (image.getHeight(), 904);

        // The overlay of the view is up, covers the whole canvas or its own area, and is painted.
        juce::Component* root = &e;
        if (view.top != nullptr)
        {
            root = EditorProbe::member (e, view.top);
            ASSERT_NE (root, nullptr);
            EXPECT_TRUE (root->isVisible());
            EXPECT_GT (painted (*root).share, 0.9f) << "the overlay lets the page through";
        }
        std::vector<Finding> findings;
        int regions = 0;
        inspect (*root, view.name, findings, regions);
        EXPECT_GE (regions, view.minRegions);
        for (const auto& f : findings)
            ADD_FAILURE() << f.path << ": " << f.what;
    }
}
