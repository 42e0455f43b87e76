#pragma once
// The component property names by which a widget asks the look-and-feel for a drawing style.
// A name counts as present when the component's property set holds it, whatever its value.

namespace nolvui::props
{
inline constexpr const char* fxLamp = "fxLamp";               // int: an effect unit: its round lamp, its caption lettering
inline constexpr const char* fxCaption = "fxCaption";         // String: caption text in a box under the lamp
inline constexpr const char* fxCaptionBoxH = "fxCaptionBoxH"; // double px, default 12: caption box height
inline constexpr const char* fxCaptionH = "fxCaptionH";       // double px, default 9: caption font height
inline constexpr const char* fxLampD = "fxLampD";             // double px: lamp diameter
inline constexpr const char* fxLampAxisY = "fxLampAxisY";     // double px from the top: lamp centre
inline constexpr const char* amberButton = "amberButton";     // amber button face when on
inline constexpr const char* panelButton = "panelButton";     // off text in the caption ink
inline constexpr const char* engraved = "engraved";           // label text drawn engraved
inline constexpr const char* panelSlider = "panelSlider";     // cream panel fader
inline constexpr const char* noEffect = "noEffect";           // bool: the control has no audible effect now
inline constexpr const char* fxArt = "fxArt";                 // int: 2 x effect unit + 1 for a small knob
inline constexpr const char* fxPad = "fxPad";                 // int px, default 0: knob square inset
inline constexpr const char* fxFace = "fxFace";               // double px: knob face diameter
inline constexpr const char* fxAxisTop = "fxAxisTop";         // double px from the top: knob axis
inline constexpr const char* panelRole = "panelRole";         // int 0, 1, 2: large, standard, small panel knob
inline constexpr const char* waveIcons = "waveIcons";         // waveform icons around the knob
inline constexpr const char* paramID = "paramID";             // String: the parameter of the right-click menu
inline constexpr const char* captionFor = "captionFor";       // String: the parameter a caption names
inline constexpr const char* lfo = "lfo";                     // bool: the editor's knob set-up flag
inline constexpr const char* eqStrip = "eqStrip";             // bool: a control of the EQ strip
inline constexpr const char* fxScreen = "fxScreen";           // int: the effect unit of a display
} // namespace nolvui::props
