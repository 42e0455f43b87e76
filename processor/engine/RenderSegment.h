#pragma once

namespace nolvengine
{
// The longest stretch of samples with no event inside that the render block hands its stages at
// once (see RenderEngine::process): their per-sample hand-over arrays have this many entries.
inline constexpr int RenderSegmentMax = 64;
} // namespace nolvengine
