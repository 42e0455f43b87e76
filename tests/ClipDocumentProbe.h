#pragma once
// The tests' way to read the clip document's inside: the working clip, its bassline index, the
// undo and redo histories and whether a load's undo step is open. Tests change them through the
// document's own operations (setClip, editClip, applyClipPattern, edit sessions, undo and redo).
#include "processor/clip/ClipDocument.h"

struct ClipDocumentProbe
{
    static const auto& clip (const nolvclip::ClipDocument& d) { return d.clip; }
    static const auto& patternIndex (const nolvclip::ClipDocument& d) { return d.clipPatternIndex; }
    static const auto& undo (const nolvclip::ClipDocument& d) { return d.clipUndo; }
    static const auto& redo (const nolvclip::ClipDocument& d) { return d.clipRedo; }
    static bool checkpointOpen (const nolvclip::ClipDocument& d) { return d.clipCheckpointOpen; }
};
