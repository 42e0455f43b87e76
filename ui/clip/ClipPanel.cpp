// The clip panel's construction, toolbar, grid and scale menus, its 33 ms poll, and the input it
// hands to its gestures and commands.
#include "ui/clip/ClipPanel.h"

#include "processor/clip/ClipScales.h"
#include "ui/toolkit/PropertyNames.h"

#include <cmath>

namespace nolvui::clip
{
namespace
{
// Indexed by pitch class with C as 0. The same index is the scale root in the document and, plus
// 200, the id in the root menu.
const char* const kSharpNames[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
// Indexed by scale type, so the order must match nolvclip::kClipScales. A type added there needs
// an entry here as well, and the upper limit of 7 used in this file has to grow with it.
const char* const kClipScaleShort[nolvclip::kNumClipScales] = { "OFF", "MAJ", "MIN", "DOR", "PHR", "MIX",
                                                                "HARM MIN", "MIN PENT" };

// The key that places notes freely while drawing, moving or resizing, as this platform names it.
juce::String freePlacementKey()
{
   #if JUCE_MAC
    return "Cmd";
   #else
    return "Ctrl";
   #endif
}

void setTextIfChanged (juce::Button& b, const juce::String& text)
{
    // The poll calls refreshToolbar about 30 times a second, so these helpers compare first and
    // write only a real change.
    if (b.getButtonText() != text)
        b.setButtonText (text);
}

void setToggleIfChanged (juce::Button& b, bool on)
{
    // The toggle is set silently: a refresh must not run the button's onClick and change the very
    // setting it is showing.
    if (b.getToggleState() != on)
        b.setToggleState (on, juce::dontSendNotification);
}

// A disabled toolbar button is drawn at alpha 0.62.
void setEnabledWithAlpha (juce::Component& c, bool enabled)
{
    if (c.isEnabled() != enabled)
        c.setEnabled (enabled);
    const float alpha = enabled ? 1.0f : 0.62f;
    // One step of the 8-bit alpha is about 0.0039 and the rounding of 0.62 only about 0.0004, so
    // 0.003 ignores the rounding but notices a single step.
    if (std::abs (c.getAlpha() - alpha) > 0.003f)
        c.setAlpha (alpha);
}
} // namespace

juce::String clipNoteName (int note)
{
    // In C++ the remainder of a negative number is negative, so 12 is added before the second
    // remainder to keep the index inside the table: -1 gives 11. Octaves count so that 60 is C4
    // and 33 is A1.
    const int pc = ((note % 12) + 12) % 12;
    return juce::String (kSharpNames[pc]) + juce::String (note / 12 - 1);
}

ClipPanel::ClipPanel (nolvclip::ClipDocument& d, nolvprocessor::EngineShared& s)
    : document (d), shared (s)
{
    // Needed for keyPressed: without it the panel would not take the focus that mouseDown asks
    // for.
    setWantsKeyboardFocus (true);
    // The zoom and octave handlers below change only the view and leave the toolbar to this hook.
    // Handlers that change the document or the shared settings refresh it themselves.
    view.onChange = [this] { refreshToolbar(); };

    toolbar.octUpButton.onClick = [this] { view.shiftView (12); };
    toolbar.octDownButton.onClick = [this] { view.shiftView (-12); };

    toolbar.gridButton.setTooltip ("Grid: where notes land and how long a new one is. Hold " + freePlacementKey()
                           + " while drawing, moving or resizing to place freely");
    toolbar.gridButton.onClick = [this] { showGridMenu(); };

    toolbar.tripletButton.setTooltip ("Triplet grid: three notes in the time of two");
    toolbar.tripletButton.onClick = [this]
    {
        // Refreshing here shows the change at once instead of at the next poll, and the repaint
        // redraws the grid, which the toolbar refresh does not do.
        document.setTriplet (! document.triplet());
        refreshToolbar();
        repaint();
    };

    toolbar.bars1Button.setTooltip ("Clip length: 1 bar (a longer clip is cut at its end)");
    toolbar.bars1Button.onClick = [this] { commands.setBars (1); };
    toolbar.bars2Button.setTooltip ("Clip length: 2 bars (lengthening repeats the clip)");
    toolbar.bars2Button.onClick = [this] { commands.setBars (2); };
    toolbar.bars4Button.setTooltip ("Clip length: 4 bars (lengthening repeats the clip)");
    toolbar.bars4Button.onClick = [this] { commands.setBars (4); };

    toolbar.scaleButton.setTooltip ("Scale: shades the rows outside it. It never changes a note");
    toolbar.scaleButton.onClick = [this] { showScaleMenu(); };

    toolbar.zoomOutButton.setTooltip ("Zoom out: more of the clip");
    toolbar.zoomOutButton.onClick = [this] { view.zoomTime (-1); };
    toolbar.zoomInButton.setTooltip ("Zoom in: less of the clip, wider notes");
    toolbar.zoomInButton.onClick = [this] { view.zoomTime (+1); };
    toolbar.moreRowsButton.setTooltip ("More rows, each lower");
    toolbar.moreRowsButton.onClick = [this] { view.zoomRows (-1); };
    toolbar.fewerRowsButton.setTooltip ("Fewer, taller rows");
    toolbar.fewerRowsButton.onClick = [this] { view.zoomRows (+1); };

    toolbar.followButton.setTooltip ("While the clip plays, the view turns the page with it");
    toolbar.followButton.onClick = [this]
    {
        view.toggleFollow();
        toolbar.followButton.setToggleState (view.follows(), juce::dontSendNotification);
    };

    toolbar.velButton.setTooltip ("The velocity lane: draw velocities, click ACC / SL to accent a note or slide from it");
    toolbar.velButton.onClick = [this]
    {
        view.toggleLane();
        refreshToolbar();
        repaint();
    };

    toolbar.noteTrigButton.setTooltip ("NOTE TRIGGER: a held note plays the clip, transposed from its root (" + clipNoteName (33)
                               + " plays it as written); a second note over it transposes without restarting");
    // clipTrigger holds 1 for note trigger and 0 for host trigger. It is shared with other
    // threads, so it is written atomically; the old value that exchange returns is not needed.
    toolbar.noteTrigButton.onClick = [this] { shared.clipTrigger.exchange (1); refreshToolbar(); };
    toolbar.hostTrigButton.setTooltip ("The clip plays whenever your host plays");
    toolbar.hostTrigButton.onClick = [this] { shared.clipTrigger.exchange (0); refreshToolbar(); };
    toolbar.restartButton.setTooltip ("Each note after a pause starts the clip at step 1");
    // clipNoteSync holds 0 for restart and 1 for bar sync. It keeps its value while host trigger
    // is chosen, so going back to note trigger brings back the earlier choice.
    toolbar.restartButton.onClick = [this] { shared.clipNoteSync.exchange (0); refreshToolbar(); };
    toolbar.barSyncButton.setTooltip ("The clip stays locked to your host's bar; a note joins it where it is");
    toolbar.barSyncButton.onClick = [this] { shared.clipNoteSync.exchange (1); refreshToolbar(); };

    for (auto* b : toolbar.all())
    {
        b->getProperties().set (props::panelButton, true);
        addAndMakeVisible (b);
    }

    toolbar.followButton.setToggleState (true, juce::dontSendNotification);

    // The labels and states are filled in before the first poll, so the panel does not start with
    // blank buttons. The timer is started last, once all it touches is set up.
    refreshToolbar();
    startTimer (33);
}

ClipPanel::~ClipPanel()
{
    // The panel may go away in the middle of a gesture, and then no mouse-up arrives to end an
    // auditioned note, so it is released here. The timer is stopped before the members it uses are
    // destroyed.
    gestures.releaseAudition();
    stopTimer();
}

juce::Array<juce::TextButton*> ClipPanel::Toolbar::all()
{
    // The constructor styles and adds exactly the buttons in this list. A new one that is not
    // entered here may have a handler and bounds but never appears.
    return { &octUpButton, &octDownButton, &gridButton, &tripletButton, &bars1Button, &bars2Button,
             &bars4Button, &scaleButton, &zoomOutButton, &zoomInButton, &moreRowsButton, &fewerRowsButton,
             &followButton, &velButton, &noteTrigButton, &hostTrigButton, &restartButton, &barSyncButton };
}

//==============================================================================
void ClipPanel::resized()
{
    // The width matters only for FOLLOW. At 1000 it spans 828 to 892 on the full page and 926 to
    // 990 otherwise. In a narrow panel its left edge stops at 213 - 64 = 149.
    const int w = getWidth();
    toolbar.octUpButton.setBounds (80, 172, 56, 22);
    toolbar.octDownButton.setBounds (16, 172, 56, 22);
    toolbar.gridButton.setBounds (212, 22, 74, 18);
    toolbar.tripletButton.setBounds (292, 22, 62, 18);
    toolbar.bars1Button.setBounds (368, 22, 46, 18);
    toolbar.bars2Button.setBounds (420, 22, 24, 18);
    toolbar.bars4Button.setBounds (450, 22, 24, 18);
    toolbar.scaleButton.setBounds (488, 22, 112, 18);
    toolbar.zoomOutButton.setBounds (658, 22, 36, 18);
    toolbar.zoomInButton.setBounds (700, 22, 28, 18);
    toolbar.moreRowsButton.setBounds (784, 22, 44, 18);
    toolbar.fewerRowsButton.setBounds (834, 22, 50, 18);
    // Full page: the editor puts one control of its own in the top right corner.
    toolbar.followButton.setBounds (view.fullPage() ? w - 172 : juce::jmax (w - 10, 213) - 64, 22, 64, 18);
    toolbar.velButton.setBounds (16, 142, 120, 22);
    toolbar.noteTrigButton.setBounds (16, 216, 56, 22);
    toolbar.hostTrigButton.setBounds (80, 216, 56, 22);
    toolbar.restartButton.setBounds (16, 246, 56, 22);
    toolbar.barSyncButton.setBounds (80, 246, 56, 22);

    // The visible range depends on the panel's size, so it is brought back within its limits after
    // each resize.
    view.clampView();
}

void ClipPanel::refreshToolbar()
{
    const auto& doc = document;
    // Snap numbers do not follow note length: 0 is 1/8, 1 is 1/16, 2 is 1/32 and 3 is 1/4. A
    // number outside these is labelled 1/16.
    const int snap = doc.snap();
    setTextIfChanged (toolbar.gridButton, juce::String ("GRID ") + (snap == 0 ? "1/8" : snap == 2 ? "1/32" : snap == 3 ? "1/4" : "1/16"));
    setToggleIfChanged (toolbar.tripletButton, doc.triplet());

    const int bars = doc.clipBars();
    setToggleIfChanged (toolbar.bars1Button, bars == 1);
    setToggleIfChanged (toolbar.bars2Button, bars == 2);
    setToggleIfChanged (toolbar.bars4Button, bars == 4);

    // Type 2 with root 9 reads "SCALE A MIN". Root and type are clamped because they index fixed
    // tables and the document's values are not checked here.
    const int type = doc.scaleType();
    if (type == 0)
        setTextIfChanged (toolbar.scaleButton, "SCALE OFF");
    else
        setTextIfChanged (toolbar.scaleButton, juce::String ("SCALE ") + kSharpNames[juce::jlimit (0, 11, doc.scaleRoot())]
                                           + " " + kClipScaleShort[juce::jlimit (0, 7, type)]);

    setToggleIfChanged (toolbar.followButton, view.follows());
    setToggleIfChanged (toolbar.velButton, view.laneVisible());

    // Any value but 1 counts as host trigger, so exactly one of the two trigger buttons is lit.
    const bool noteTrigger = shared.clipTrigger.load() == 1;
    const int sync = shared.clipNoteSync.load();
    setToggleIfChanged (toolbar.noteTrigButton, noteTrigger);
    setToggleIfChanged (toolbar.hostTrigButton, ! noteTrigger);
    // The sync choice only matters when notes start the clip. Under host trigger both buttons are
    // unlit and disabled, though the stored value stays.
    setToggleIfChanged (toolbar.restartButton, noteTrigger && sync == 0);
    setToggleIfChanged (toolbar.barSyncButton, noteTrigger && sync == 1);

    setEnabledWithAlpha (toolbar.restartButton, noteTrigger);
    setEnabledWithAlpha (toolbar.barSyncButton, noteTrigger);
    // A view is taken to be at least 48 ticks wide. A request for 20 therefore counts as 48, and
    // zooming out stays possible while that is less than the whole clip. Zooming in ends once 48
    // ticks are visible.
    setEnabledWithAlpha (toolbar.zoomOutButton, juce::jmax (view.requestedTicks(), 48) < view.clipTicks());
    setEnabledWithAlpha (toolbar.zoomInButton, view.visibleTicks() > 48);
    // The rows run from 8 to 64, and the button leading past either end is disabled.
    setEnabledWithAlpha (toolbar.moreRowsButton, view.rows() < 64);
    setEnabledWithAlpha (toolbar.fewerRowsButton, view.rows() > 8);
}

void ClipPanel::timerCallback()
{
    // The document can change without this panel, so its length is polled. The view takes the new
    // length first because refreshToolbar compares the zoom with the clip's length.
    showClipOfLength (document.clipBars());
    refreshToolbar();
    updatePlayhead();
}

void ClipPanel::showClipOfLength (int bars)
{
    if (view.showClipOfLength (bars))
        repaint();
}

void ClipPanel::updatePlayhead()
{
    const int t = shared.clipTick.load();
    // The flag is true only while the clip plays and no gesture is under way, so a drag is not
    // treated like plain playback. A repaint follows only when the view reports a change, which
    // keeps an idle poll cheap.
    if (view.trackPlayhead (t, gestures.mode() == ClipPanelGestures::None && shared.clipPlayState.load() != 0))
        repaint();
}

//==============================================================================
void ClipPanel::showGridMenu()
{
    const auto& doc = document;
    const int snap = doc.snap();
    // Each grid id is the snap number plus 1, because a menu closed without a choice reports 0.
    // The items are listed by note length, hence 4 first.
    juce::PopupMenu m;
    m.addItem (4, "1/4", true, snap == 3);
    m.addItem (1, "1/8", true, snap == 0);
    m.addItem (2, "1/16", true, snap == 1);
    m.addItem (3, "1/32", true, snap == 2);
    m.addSeparator();
    m.addItem (50, "Triplet", true, doc.triplet());

    // The menu returns at once and answers later, when the panel may already be deleted. The
    // SafePointer is null by then and the choice is dropped.
    m.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&toolbar.gridButton),
                     [safe = juce::Component::SafePointer<ClipPanel> (this)] (int id)
                     {
                         if (safe != nullptr)
                             safe->applyGridChoice (id);
                     });
}

void ClipPanel::applyGridChoice (int id)
{
    if (id <= 0)
        return;
    auto& doc = document;
    // 50 lies clear of the grid ids and flips the triplet setting. The rest map back by
    // subtracting 1, so id 2 sets snap 1, which is 1/16.
    if (id == 50)
        doc.setTriplet (! doc.triplet());
    else
        doc.setSnap ((int) juce::jmin ((unsigned) (id - 1), 3u));   // unknown ids give 1/4
    refreshToolbar();
    repaint();
}

void ClipPanel::showScaleMenu()
{
    const auto& doc = document;
    const int type = doc.scaleType();
    const int root = doc.scaleRoot();
    juce::PopupMenu m;
    // Two id ranges share this menu: 300 plus the type for scales and 200 plus the pitch class for
    // roots. applyScaleChoice tells them apart by number alone, so neither may grow into the
    // other.
    m.addItem (300, nolvclip::kClipScales[0].name, true, type == 0);
    m.addSeparator();
    for (int i = 1; i < nolvclip::kNumClipScales; ++i)
        m.addItem (300 + i, nolvclip::kClipScales[i].name, true, type == i);
    m.addSeparator();
    juce::PopupMenu roots;
    for (int k = 0; k < 12; ++k)
        roots.addItem (200 + k, kSharpNames[k], true, root == k);
    m.addSubMenu (juce::String ("Root: ") + kSharpNames[juce::jlimit (0, 11, root)], roots);

    m.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&toolbar.scaleButton),
                     [safe = juce::Component::SafePointer<ClipPanel> (this)] (int id)
                     {
                         if (safe != nullptr)
                             safe->applyScaleChoice (id);
                     });
}

void ClipPanel::applyScaleChoice (int id)
{
    // This covers a dismissed menu, which reports 0, as well as ids below both ranges.
    if (id < 200)
        return;
    auto& doc = document;
    if (id >= 300)
    {
        // Choosing a scale also writes the root back clamped, so a stored root outside 0 to 11
        // does not survive the choice.
        doc.setScaleRoot (juce::jlimit (0, 11, doc.scaleRoot()));
        doc.setScaleType (juce::jmin (id - 300, 7));
    }
    else
    {
        // Choosing a root while the scale is off switches the scale on, as minor.
        doc.setScaleRoot (juce::jmin (id - 200, 11));
        const int type = doc.scaleType();
        // With the scale off, id 209 sets root 9 and type 2, and the button then reads "SCALE A
        // MIN". With a scale already on, only the root changes, apart from clamping the type.
        doc.setScaleType (type == 0 ? 2 : juce::jlimit (0, 7, type));
    }
    refreshToolbar();
    repaint();
}

//==============================================================================
bool ClipPanel::perform (int command, int tick)
{
    // Commands are refused during a gesture, since an edit such as an undo could change the notes
    // being dragged. The result is then false, and commands is not called.
    return ! gestures.active() && commands.perform (command, tick);
}

bool ClipPanel::keyPressed (const juce::KeyPress& key)
{
    // Returning false during a gesture leaves the key unhandled, so JUCE offers it to the parent
    // components.
    return ! gestures.active() && commands.keyPressed (key);
}

void ClipPanel::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (gestures.cursorAt (e));
}

void ClipPanel::mouseDown (const juce::MouseEvent& e)
{
    // A component that is not on screen cannot take the focus. Taking it on a press sends the keys
    // that follow to this panel.
    if (isShowing())
        grabKeyboardFocus();
    // The gestures see each press first, those that open the menu included.
    gestures.mouseDown (e);
    if (e.mods.isPopupMenu())
        showMenu (e);
}

void ClipPanel::showMenu (const juce::MouseEvent& e)
{
    // -1 stands for a click outside the grid and is passed on to perform as it is.
    int hereTick = -1;
    int tick = 0, pitch = 0;
    if (view.cellAt (e.position, tick, pitch))
    {
        // Integer division drops the remainder, so the tick moves back to the start of its grid
        // step: with 12 ticks a step, 31 becomes 24.
        const int k = view.gridTicks();
        hereTick = tick / k * k;
        // A right-click on an unselected note makes it the selection; on a selected one it keeps
        // the whole selection.
        if (const int index = view.noteAtCell (tick, pitch); index >= 0)
        {
            // The selection is a set of start ticks, not of positions in the note array, so the
            // index is first turned into the note's start.
            const auto bit = (size_t) document.clipCopy().notes[(size_t) index].start;
            if (! selection.test (bit))
            {
                selection.reset();
                selection.set (bit);
                repaint();
            }
        }
    }

    // The position is read now because the event belongs to this call, while the menu outlives it.
    const auto screen = e.getScreenPosition();
    buildMenu (hereTick).showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ screen.x, screen.y, 1, 1 }),
                                        [safe = juce::Component::SafePointer<ClipPanel> (this), hereTick] (int id)
                                        {
                                            // Menu ids are ClipCommand numbers and go straight to
                                            // perform, which checks again for a gesture begun in
                                            // the meantime. The tick is captured by value, so the
                                            // command acts where the click was.
                                            if (id > 0 && safe != nullptr)
                                                safe->perform (id, hereTick);
                                        });
}
} // namespace nolvui::clip
