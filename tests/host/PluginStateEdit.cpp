/*
 * Peels a saved blob down to the processor's XML, lets the caller's callback change that XML in
 * place, then wraps it up again in reverse order; both host formats share the inner base64 step.
 */
#include "tests/host/PluginStateEdit.h"

juce::String withOwnState (const juce::String& base64, const std::function<void (juce::XmlElement&)>& edit)
{
    juce::MemoryBlock own;
    // This is JUCE's own encoding, a byte count, a dot and then the data, so text without the dot
    // fails here.
    if (! own.fromBase64Encoding (base64))
        return {};
    auto xml = juce::AudioProcessor::getXmlFromBinary (own.getData(), (int) own.getSize());
    if (xml == nullptr)
        return {};
    edit (*xml);
    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary (*xml, edited);
    return edited.toBase64Encoding();
}

juce::MemoryBlock withPluginState (const juce::MemoryBlock& hostBlob, bool vst3,
                                   const std::function<void (juce::XmlElement&)>& edit)
{
    if (vst3)
    {
        auto head = juce::AudioProcessor::getXmlFromBinary (hostBlob.getData(), (int) hostBlob.getSize());
        auto* component = head != nullptr ? head->getChildByName ("IComponent") : nullptr;
        if (component == nullptr)
            return {};
        const auto text = withOwnState (component->getAllSubText().trim(), edit);
        // Adding text appends a node, so the old base64 must go first or the two would run
        // together.
        component->deleteAllTextElements();
        component->addTextElement (text);
        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary (*head, result);
        return result;
    }

    const auto turtle = hostBlob.toString();
    // From StateString> "5.abc" this takes 5.abc, without its quotes.
    const auto literal = turtle.fromFirstOccurrenceOf ("StateString>", false, false)
                             .fromFirstOccurrenceOf ("\"", false, false)
                             .upToFirstOccurrenceOf ("\"", false, false);
    const auto edited = turtle.replace (literal, withOwnState (literal, edit));
    // The byte count leaves out the terminating null.
    return juce::MemoryBlock (edited.toRawUTF8(), edited.getNumBytesAsUTF8());
}
