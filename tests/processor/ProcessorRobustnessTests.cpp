// What a careless host may do to the processor directly: render before or without preparing,
// prepare with a nonsense rate, hand blocks longer than announced or of zero samples, call reset
// and bypass at any time.
#include "tests/TestSupport.h"

using nolvtest::Host;

namespace
{
// ASSERT_TRUE returns from this helper only, so the first bad sample ends the scan and the calling
// test goes on with its next block. A buffer of zero samples passes unchecked.
void expectFiniteAndInsideFullScale (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float x = buffer.getSample (ch, i);
            ASSERT_TRUE (std::isfinite (x) && std::abs (x) <= 1.0f) << "channel " << ch << " sample " << i << ": " << x;
        }
}
} // namespace

TEST (ProcessorRobustness, UnpreparedOrBadRateRendersSilence)
{
    // A plain "rate > 0" test stops zero, negative and NaN rates but lets infinity through. Each
    // rate gets its own processor, so nothing carries over from the one before.
    for (const double badRate : { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::infinity() })
    {
        nolvprocessor::NolvBassSynthAudioProcessor proc;
        proc.prepareToPlay (badRate, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        // With 0.5 in every sample beforehand, a processBlock that returned without writing would
        // fail the check for exact zero.
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, 512);
        juce::MidiBuffer midi;
        nolvtest::noteOn (midi, 0, 45);
        proc.processBlock (buffer, midi);
        EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f) << "rate " << badRate;
    }

    // Never prepared at all.
    nolvprocessor::NolvBassSynthAudioProcessor proc;
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    proc.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);
}

TEST (ProcessorRobustness, BlocksLongerThanPreparedAndEmptyBlocks)
{
    Host host (48000.0, 64);
    host.set ("delayMix", 0.5f);
    host.set ("chorusMix", 0.5f);
    host.set ("distMix", 0.5f);
    host.set ("reverb", 0.8f);
    host.set ("haloAmount", 0.8f);

    juce::MidiBuffer midi;
    nolvtest::noteOn (midi, 0, 40, 120);
    // The blocks are measured against the 64 samples prepared: 20000 is 312.5 times that, and 8193
    // is 128 times 64 plus one, which leaves a single sample over if the block is split into 64s.
    for (const int n : { 64, 0, 20000, 1, 0, 8193, 4096, 64 })
    {
        juce::AudioBuffer<float> buffer (2, n);
        host.p().processBlock (buffer, midi);
        // The note-on belongs to the first block only; left in the buffer, it would strike again
        // in each later block and hide a voice that had been lost.
        midi.clear();
        expectFiniteAndInsideFullScale (buffer);
    }

    // The voice is still sounding afterwards.
    juce::AudioBuffer<float> buffer (2, 4800);
    // No note-off was sent, and 32418 samples (about 0.68 s) have gone by, so sound here means
    // that the note outlived the long and the empty blocks.
    host.p().processBlock (buffer, midi);
    EXPECT_GT (buffer.getRMSLevel (0, 0, 4800), 1.0e-3f);
}

TEST (ProcessorRobustness, OneChannelBufferGetsTheLeftSignal)
{
    Host host (48000.0, 512);
    host.numChannels = 1;
    juce::MidiBuffer midi;
    nolvtest::noteOn (midi, 0, 45);
    host.render (4800, midi);
    EXPECT_GT (nolvtest::rms (host.left, 0, host.size()), 1.0e-3);
    EXPECT_TRUE (nolvtest::allFinite (host.left));
}

TEST (ProcessorRobustness, ResetAndBypassAtAnyTime)
{
    Host host (44100.0, 128);
    juce::MidiBuffer midi;
    nolvtest::noteOn (midi, 0, 50);
    juce::AudioBuffer<float> buffer (2, 128);
    host.p().processBlock (buffer, midi);

    host.p().reset();
    host.p().reset();
    // The buffer still holds the block just rendered and midi still holds the note-on, so silence
    // here has to come from the bypass call itself.
    host.p().processBlockBypassed (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 128), 0.0f);
    // A bypassed block leaves the reset request pending; the next processBlock takes it, as the
    // check after that call shows.
    EXPECT_TRUE (host.p().shared().resetRequested.load());

    midi.clear();
    host.p().processBlock (buffer, midi);
    EXPECT_FALSE (host.p().shared().resetRequested.load());
    expectFiniteAndInsideFullScale (buffer);

    // Release and prepare again at another rate, then play on.
    host.p().releaseResources();
    host.p().prepareToPlay (96000.0, 33);
    juce::AudioBuffer<float> small (2, 33);
    nolvtest::noteOn (midi, 0, 52);
    for (int b = 0; b < 100; ++b)
    {
        host.p().processBlock (small, midi);
        midi.clear();
        expectFiniteAndInsideFullScale (small);
    }
}

// A host that automates non-finite values: the audio and the reported tail stay finite.
TEST (ProcessorRobustness, NonFiniteAutomationNeverReachesTheAudio)
{
    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() })
    {
        Host host (48000.0, 256);
        for (auto* p : host.p().getParameters())
        {
            // What the plug-in wrappers do with a host's automation value.
            p->setValue (bad);
            p->sendValueChangedMessageToListeners (bad);
        }

        juce::MidiBuffer midi;
        nolvtest::noteOn (midi, 0, 40, 120);
        // The note is released halfway through the 24000 samples, so both the held note and its
        // release run on the bad values.
        nolvtest::noteOff (midi, 12000, 40);
        host.render (24000, midi);
        EXPECT_TRUE (nolvtest::allFinite (host.left)) << bad;
        EXPECT_TRUE (nolvtest::allFinite (host.right)) << bad;
        EXPECT_LE (nolvtest::peak (host.left, 0, host.size()), 1.0);
        const double tail = host.p().getTailLengthSeconds();
        EXPECT_TRUE (std::isfinite (tail) && tail > 0.0 && tail <= 300.0) << tail;
    }
}
