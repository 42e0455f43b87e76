#pragma once
// The tests' one way into the clip document: the working clip, its bassline index and the undo
// and redo histories, set and read directly (the editor goes through status, clipCopy and edit
// sessions).
#include "processor/clip/ClipDocument.h"

struct ClipDocumentProbe
{
    static auto& clip (ClipDocument& d) { return d.clip; }
    static auto& patternIndex (ClipDocument& d) { return d.clipPatternIndex; }
    static auto& undo (ClipDocument& d) { return d.clipUndo; }
    static auto& redo (ClipDocument& d) { return d.clipRedo; }
    static bool checkpointOpen (const ClipDocument& d) { return d.clipCheckpointOpen; }
};
