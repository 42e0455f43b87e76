// The render thread's block, in render order. Nothing here allocates once prepared.
#include "processor/engine/RenderEngine.h"
#include "processor/EngineShared.h"
#include "processor/MidiLearn.h"
#include "processor/dsp/FxSilence.h"

namespace nolvengine
{
using P = nolvparams::ParamId;

namespace
{
// Whether the engine acts on a MIDI event: short channel messages only (sysex and other long
// messages are ignored, and would need an allocation to wrap).
bool actsOn (const juce::MidiMessageMetadata& meta) noexcept
{
    return meta.numBytes > 0 && meta.numBytes <= 3 && meta.data[0] < 0xf0;
}
} // namespace

RenderEngine::RenderEngine (const nolvprocessor::ParamCache& paramCache, nolvprocessor::EngineShared& engineShared, nolvprocessor::MidiLearn& learn)
    : params (paramCache),
      shared (engineShared),
      midiLearn (learn),
      voice (paramCache),
      filter (paramCache),
      halo (paramCache),
      clipPlayer (engineShared, voice),
      record (nolvprocessor::BlockParams::of (paramCache))
{
    voice.setGateListener (&halo);
}

void RenderEngine::prepare (double sr)
{
    sampleRate = sr;

    filter.prepare (sr);        // cutoff smoother, ladder, saturator oversampling
    voice.prepare (sr, shared.presetTrim.load (std::memory_order_relaxed));
    smoothersPrimed = false;
    recordValid = false;
    sleep.forget();
    halo.prepare (sr);
    clipPlayer.prepare (sr);
    // Queued keyboard events already drained but not yet acted on are kept for the next block.
    auditionNote = -1;
    auditionCountdown = 0.0;

    shared.ampEnvLevelShown.store (0.0f, std::memory_order_relaxed);
    shared.ampEnvStageShown.store (0, std::memory_order_relaxed);
    shared.filterEnvLevelShown.store (0.0f, std::memory_order_relaxed);
    shared.filterEnvStageShown.store (0, std::memory_order_relaxed);

    prepareEffects (sr);
}

void RenderEngine::snapSmoothersToTargets()
{
    voice.snapSmoothers();
    filter.snapSmoothers();
    halo.snapSmoothers();
    fx.snapSmoothers (shared.fxMeters);
}

void RenderEngine::runVoice (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, const nolvprocessor::BlockTransport& transport,
                             const nolvprocessor::BlockParams& p, bool recordRead)
{
    const int numSamples = buffer.getNumSamples();
    // 1. The block's settings, every one from the block record. The clip's transport (which may
    //    start a note) runs between the voice's first two takes: a note it starts reads the voice's
    //    block values as they stand at that point, so the order is part of the sound.
    voice.takePitchAndLfoSettings (p, ! recordRead);
    clipPlayer.transportBlock (p, transport);
    clipPlayer.takePublishedClip();
    voice.lfoTempoSync (p, transport);
    voice.takeLevelAndEnvelopeSettings (p, ! recordRead);
    filter.takeSettings (p);
    halo.takeSettings (p, transport, ! recordRead);

    // 2. The first block after prepare starts at its settings: every smoother snapped to its
    //    target (the copies' gains and spreads set at once). The unison drift, and the targets
    //    set after the snap (output, pan, trim, saturator mix), glide through that block; the
    //    snap at its end (5.) settles them.
    voice.unisonCopies (smoothersPrimed);
    if (! smoothersPrimed)
        snapSmoothersToTargets();
    voice.unisonDriftStep();
    voice.takeOutputSettings (p, shared.presetTrim.load (std::memory_order_relaxed));

    // 3. Before the first sample: each stage takes what rests through the block, and the
    //    keyboard's queued notes wait for sample 0.
    voice.beginBlock (! recordRead);
    filter.beginBlock (p);
    halo.beginBlock (! recordRead);
    drainUiNotes();

    float* left = buffer.getWritePointer (0);
    float* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;

    auto midiIt = midi.cbegin();
    const auto midiEnd = midi.cend();

    // 4. The block in segments with no event inside: the events of a segment's first sample, then
    // each stage over the whole segment (the voice, the filter stage, the amplitude stage, the
    // halo, the pan), which gives every sample what it would get stage after stage sample by
    // sample: nothing but the events changes one stage's state from another. While the clip
    // player or an audition note counts samples, every sample is its own segment.
    for (int i = 0; i < numSamples;)
    {
        uiEventsAtSample (i);

        for (; midiIt != midiEnd; ++midiIt)
        {
            const auto meta = *midiIt;
            if (meta.samplePosition > i)
                break;
            if (actsOn (meta))
                handleMidiMessage (juce::MidiMessage (meta.data, meta.numBytes));
        }

        clipPlayer.stepAtSample (i);

        int end = std::min (numSamples, i + kSegment);
        if (midiIt != midiEnd)
            end = std::min (end, std::max (i + 1, (*midiIt).samplePosition));
        if (! clipPlayer.idle() || auditionNote >= 0)
            end = i + 1;
        const int n = end - i;

        auto& s = segment;
        float* l = left + i;
        float* r = right != nullptr ? right + i : nullptr;
        voice.renderSegment (transport, s.voice, s.pre, n);
        // Each filtered sample goes on through the amplitude stage, the halo and the pan while
        // the ladder steps through the next one (the ladder is a recursion whose chain of steps,
        // not its amount of work, sets its speed: the rest of the sample's work fits beside it).
        // Stage after stage, every sample sees what it saw with the stages run one after another
        // over the segment: none of them reads another's state but through these values.
        filter.processSegment (s.pre, s.voice, s.filterViews, n,
                               [this, &s, l, r] (int k, float y) noexcept
                               {
                                   auto& v = s.voice[k];
                                   const float amplified = voice.ampStage (y, v);
                                   halo.processAt (v, s.filterViews[k], k);
                                   voice.panAndWrite (amplified, halo.outLeft(), halo.outRight(), v, l, r, k);
                               },
                               [this, &s, n] { halo.prepareSegment (s.filterViews, n); });
        halo.segmentDone();
        voiceNow = s.voice[n - 1];
        i = end;
    }
}

void RenderEngine::runAfterVoice (juce::AudioBuffer<float>& buffer, const nolvprocessor::BlockTransport& transport, const nolvprocessor::BlockParams& p,
                                  bool recordRead, bool voicePlusZero)
{
    const int numSamples = buffer.getNumSamples();
    // 5. What the editor shows, the effect units' and EQ's settings (handed over only when they
    //    changed: a record not read again this block, at the tempo of the last, gives what was
    //    handed over last, so it is not even compared), then the effect units in the user's
    //    order, the EQ and the output stage.
    voice.publish (shared);
    halo.publish (shared);
    if (recordRead || ! fxHandedOverValid || transport.bpm != fxTakenBpm)
        fxTake (p, transport);
    if (recordRead || ! eqHandedOverValid)
        eqUpdate (p);

    const int order = shared.fxOrder.load (std::memory_order_relaxed);
    shared.modWheelShown.store (voice.modWheelValue(), std::memory_order_relaxed);

    if (! smoothersPrimed)
    {
        snapSmoothersToTargets();
        smoothersPrimed = true;
    }

    fx.process (buffer, numSamples, order, shared.fxMeters, voicePlusZero);
    const bool eqLeftToOutput = runEq (buffer, numSamples);
    runOutputStage (buffer, numSamples, eqLeftToOutput);
}

void RenderEngine::process (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, const nolvprocessor::BlockTransport& transport)
{
    // The record: the count is taken before the values, so a change made while they are read
    // shows as a new count next block. A learned value let go (published: its value is in the
    // cache) or newly moved reads them again too.
    const bool learnedMoved = midiLearn.forgetPublishedValues();
    const uint32_t changeCount = params.changeCount();
    const bool recordRead = ! recordValid || changeCount != recordChangeCount || learnedMoved;
    if (recordRead)
    {
        record.refresh (params);
        midiLearn.holdOverLearnedValues (record.values.data());
        recordChangeCount = changeCount;
        recordValid = true;
        ++handOvers.records;
    }
    const nolvprocessor::BlockParams& p = record;

    if (sleepsWhenSilent && sleep.asleep()
        && sleep.sleepsThrough (! bringsVoiceNews (p, midi, transport, recordRead), voiceInputs (p, transport)))
    {
        // The voice path asleep: its state stays as it is and the block +0 up to the effects. The
        // clip transport, which stays stopped and touches no note, still publishes its state.
        ++sleptBlocks;
        clipPlayer.transportBlock (p, transport);
        clipPlayer.takePublishedClip();
        copyVoiceOutput (buffer);
        runAfterVoice (buffer, transport, p, recordRead, true);
        return;
    }
    sleep.wake();
    runVoice (buffer, midi, transport, p, recordRead);

    const int numSamples = buffer.getNumSamples();
    const float* left = buffer.getReadPointer (0);
    const float* right = buffer.getNumChannels() > 1 ? buffer.getReadPointer (1) : nullptr;
    // Looked at only once the voice's amplitude is idle (before that it cannot settle, and its
    // +0 samples are not counted), so a sounding block costs no scan.
    const bool plusZero = voice.amplitudeIdle() && nolvdsp::allPlusZero (left, numSamples)
                       && (right == nullptr || nolvdsp::allPlusZero (right, numSamples));
    if (sleep.heardSilence (plusZero, numSamples) && sleepsWhenSilent && voiceSettled())
        sleep.fallAsleep (voiceInputs (p, transport));
    copyVoiceOutput (buffer);

    runAfterVoice (buffer, transport, p, recordRead, plusZero);
}


VoiceSleep::Inputs RenderEngine::voiceInputs (const nolvprocessor::BlockParams& p, const nolvprocessor::BlockTransport& t) const noexcept
{
    return { t.bpm, t.barLengthQuarters, shared.presetTrim.load (std::memory_order_relaxed),
             VoiceLfo::followsHost (p.on (P::lfoSync), t) };
}

bool RenderEngine::bringsVoiceNews (const nolvprocessor::BlockParams& p, const juce::MidiBuffer& midi, const nolvprocessor::BlockTransport& t,
                                    bool recordRead) const noexcept
{
    if (recordRead || uiBlockEventCount > 0 || auditionNote >= 0 || shared.uiNoteFifo.numReady() > 0
        || shared.resetRequested.load (std::memory_order_relaxed))
        return true;
    for (const auto meta : midi)
        if (actsOn (meta))
            return true;
    // The clip stays stopped: switched off, or on with the host stopped, no preview and no note
    // trigger (ClipPlayer::transportBlock then decides a stopped block and starts or ends no note).
    if (! (p[P::clipOn] > 0.5f))
        return false;
    return t.playing || shared.clipPreview.load (std::memory_order_relaxed)
        || shared.clipTrigger.load (std::memory_order_relaxed) == 1;
}

void RenderEngine::copyVoiceOutputNow (const juce::AudioBuffer<float>& buffer) noexcept
{
    const int n = std::min (buffer.getNumSamples(), voiceOutputCopy->getNumSamples());
    for (int ch = 0; ch < std::min (buffer.getNumChannels(), voiceOutputCopy->getNumChannels()); ++ch)
        voiceOutputCopy->copyFrom (ch, 0, buffer, ch, 0, n);
}

bool RenderEngine::voiceSettled() const noexcept
{
    return voice.settled() && filter.settled() && halo.settled() && clipPlayer.idle() && ! clipPlayer.busy()
        && auditionNote < 0 && uiBlockEventCount == 0;
}
} // namespace nolvengine
