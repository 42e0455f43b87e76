// The plug-in's entry point: the engine's processor with the editor added.
#include "processor/PluginProcessor.h"
#include "ui/editor/PluginEditor.h"

namespace nolvui::editor
{
namespace
{
class NolvBassSynthPlugin final : public nolvprocessor::NolvBassSynthAudioProcessor
{
public:
    bool hasEditor() const override { return true; }

    juce::AudioProcessorEditor* createEditor() override
    {
        try
        {
            return new NolvBassSynthAudioProcessorEditor (*this);
        }
        catch (...)
        {
            // A host cannot handle an exception here; no editor is the safe answer.
            return nullptr;
        }
    }
};
} // namespace
} // namespace nolvui::editor

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new nolvui::editor::NolvBassSynthPlugin();
}
