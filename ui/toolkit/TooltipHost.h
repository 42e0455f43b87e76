#pragma once
// Marks the window whose coordinates tooltips are placed in. The editor window inherits it; the
// look-and-feel finds it by walking up from the hovered control, so the toolkit needs no editor
// header.

namespace nolvui
{
class NolvTooltipHost
{
public:
    virtual ~NolvTooltipHost() = default;
};
} // namespace nolvui
