// The right-click menu of a knob or fader: the parameter's MIDI-learn state, arming and forgetting
// controllers, and a dialog for typing a value. Learning itself happens on the render thread
// (MidiLearn): the menu only arms it and clears assignments, each a single whole-value store.
// Message thread; the menu and the dialog are asynchronous and hold only a weak reference to the
// editor, so an answer that arrives after the editor closed does nothing.
#include "ui/editor/ParamMenu.h"

#include "platform/NumberText.h"
#include "ui/toolkit/PropertyNames.h"
#include "ui/toolkit/TextDialog.h"

#include <cfloat>
#include <cmath>

namespace nolvui::editor
{
namespace
{
// What the menu shows for one parameter, worked out afresh each time (the render thread may map
// a controller or clear the armed index at any moment).
struct LearnState
{
    int learnIndex = -1;    // position in learnableIds, -1 when not learnable
    int mappedCc = -1;      // lowest controller mapped to it, -1 none
    bool waitingHere = false;
};

LearnState learnStateOf (const nolvprocessor::MidiLearn& learn, const juce::String& paramID)
{
    LearnState s;
    s.learnIndex = learn.learnIndexOf (paramID);
    if (s.learnIndex >= 0)
    {
        for (int cc = 0; cc < 128; ++cc)
        {
            if (learn.boundTo (cc) == s.learnIndex)
            {
                s.mappedCc = cc;
                break;
            }
        }
    }
    s.waitingHere = learn.isArmedFor (paramID);
    return s;
}

// A range bound as the dialog writes it: whole numbers without decimals, anything else with three.
juce::String boundText (float v)
{
    const double nearest = std::round ((double) v);   // halves away from zero
    if (std::abs ((double) v - nearest) <= 0.0001)
        return juce::String ((juce::int64) nearest);
    return juce::String (v, 3);
}

} // namespace

ParamMenu::ParamMenu (nolvprocessor::MidiLearn& l, juce::AudioProcessorValueTreeState& a, juce::Component& e)
    : learn (l), apvts (a), editor (e)
{
}

void ParamMenu::mouseDown (const juce::MouseEvent& e)
{
    // The menu listens to every knob and fader: a popup click on one that names its parameter
    // opens its menu. Buttons may carry the property too, but never get this menu.
    if (! (e.mods.isRightButtonDown() || e.mods.isCtrlDown()))
        return;
    auto* slider = dynamic_cast<juce::Slider*> (e.eventComponent);
    if (slider == nullptr)
        return;
    const auto paramID = slider->getProperties()[props::paramID].toString();
    if (paramID.isNotEmpty())
        showMidiLearnMenu (paramID);
}

juce::PopupMenu ParamMenu::buildParamMenu (const juce::String& paramID) const
{
    const auto s = learnStateOf (learn, paramID);

    juce::PopupMenu menu;
    if (s.waitingHere)
        menu.addSectionHeader ("Waiting for CC... (not CC1 / CC64)");
    else if (s.mappedCc >= 0)
        menu.addSectionHeader ("Mapped: CC " + juce::String (s.mappedCc));
    else
        menu.addSectionHeader ("No CC mapped");

    menu.addItem (paramMenuLearn, "MIDI Learn", ! s.waitingHere);
    menu.addItem (paramMenuForget, "Forget CC", s.mappedCc >= 0 || s.waitingHere);
    menu.addSeparator();
    menu.addItem (paramMenuEnterValue, "Enter value...", true);
    return menu;
}

void ParamMenu::showMidiLearnMenu (const juce::String& paramID)
{
    // Not attached to a component: the menu may outlive the editor.
    buildParamMenu (paramID).showMenuAsync (juce::PopupMenu::Options(),
                                            [safe = juce::Component::SafePointer<juce::Component> (&editor), this, paramID] (int result) {
                                                if (safe != nullptr && result != 0)
                                                    applyParamMenuChoice (paramID, result);
                                            });
}

void ParamMenu::applyParamMenuChoice (const juce::String& paramID, int itemId)
{
    const int index = learn.learnIndexOf (paramID);

    if (itemId == paramMenuLearn)
    {
        // Replaces a learn pending for another parameter; an ID that is not learnable cancels it.
        learn.arm (index);
    }
    else if (itemId == paramMenuForget)
    {
        if (index < 0)
            return;
        // Every controller of this parameter, not only the one the header named.
        learn.forget (index);
    }
    else if (itemId == paramMenuEnterValue)
    {
        enterValuePrompt (paramID);
    }
}

juce::String ParamMenu::valuePromptMessage (const juce::String& parameterName, const juce::NormalisableRange<float>& range)
{
    return parameterName + "   (" + boundText (range.start) + " to " + boundText (range.end) + ")";
}

void ParamMenu::enterValuePrompt (const juce::String& paramID)
{
    auto* param = apvts.getParameter (paramID);
    if (param == nullptr)
        return;
    const auto range = apvts.getParameterRange (paramID);

    auto* dialog = new juce::AlertWindow ("Enter Value", valuePromptMessage (param->getName (64), range),
                                          juce::MessageBoxIconType::NoIcon, nullptr);
    const auto* raw = apvts.getRawParameterValue (paramID);
    dialog->addTextEditor ("v", juce::String (raw != nullptr ? raw->load() : 0.0f, 3), {});
    dialog->addButton ("Set", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The dialog is a window of its own and may outlive the editor; its answer then does nothing.
    nolvui::showTextDialog (*dialog,
                            juce::ModalCallbackFunction::create (
                                [safe = juce::Component::SafePointer<juce::Component> (&editor), this,
                                 window = juce::Component::SafePointer<juce::AlertWindow> (dialog), paramID] (int result) {
                                    if (safe == nullptr || result != 1)
                                        return;
                                    auto* field = window != nullptr ? window->getTextEditor ("v") : nullptr;
                                    setTypedValue (paramID, field != nullptr ? field->getText() : juce::String());
                                }));
}

bool ParamMenu::setTypedValue (const juce::String& paramID, const juce::String& typed)
{
    auto* param = apvts.getParameter (paramID);
    if (param == nullptr)
        return false;
    const auto range = apvts.getParameterRange (paramID);

    // The longest leading number ("440 Hz" reads 440), by the reader that cannot overflow. Text
    // that does not begin with one ("abc", blanks, "Hz 440") sets nothing; nor do "nan", "inf" and
    // numbers too large for a double ("1e999"): they would pass every comparison below, or stand
    // for another number. One too small for a double ("1e-999") is 0, clamped like any other.
    const auto reading = nolvplatform::readNumber (typed);
    if (! reading.isNumber())
        return false;
    const double v = reading.value;

    // A finite number too large for a float is beyond every range end.
    auto snapped = range.snapToLegalValue ((float) juce::jlimit ((double) -FLT_MAX, (double) FLT_MAX, v));
    // A range's own snapping function need not keep to the range.
    snapped = (snapped <= range.start || range.end <= range.start) ? range.start : juce::jmin (snapped, range.end);
    // No gesture: a typed value is one step, like a host's automation point.
    param->setValueNotifyingHost (range.convertTo0to1 (snapped));
    return true;
}
} // namespace nolvui::editor
