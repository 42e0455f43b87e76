#pragma once
// The editor's colours: dark red-brown surfaces, cream captions, red and amber accents. Set once
// when the module loads and never changed. Painters that need another alpha keep the colour's RGB
// and replace its alpha byte.
#include <juce_graphics/juce_graphics.h>

namespace nolvui
{
inline const juce::Colour kSurface { 0xff0d0202 };       // the editor window's backdrop
inline const juce::Colour kWoodHi { 0xff8b4a18 };        // wooden side panels' gradient: top stop
inline const juce::Colour kWoodMid { 0xff6b3410 };       //   middle stop (position 0.5)
inline const juce::Colour kWoodLo { 0xff4a2408 };        //   last stop
inline const juce::Colour kRed { 0xffc41e3a };           // accent red: knob details, clear cross, scroll thumb
inline const juce::Colour kText { 0xff9e1f14 };          // dark red line on unlit buttons; default label text
inline const juce::Colour kBodyDk { 0xff1e0604 };        // dark knob body
inline const juce::Colour kInner { 0xff150403 };         // knob inner face, scroll-bar track
inline const juce::Colour kPanelHeaderInk { 0xfff1e5c9 };  // section headers, knob texts, clip editor texts
inline const juce::Colour kHaloHeaderInk { 0xffe8b450 };   // the halo section's header
inline const juce::Colour kPanelCaptionInk { 0xffe2d3b2 }; // control captions, texts of lit buttons and tabs
inline const juce::Colour kPanelCaptionDim { 0xffc2b193 }; // caption of a control without audible effect
inline const juce::Colour kEnumTagInk { 0xfff7d79c };      // value tags
inline const juce::Colour kEnumTagDim { 0xffaa956e };      // value tag of a control without audible effect
inline const juce::Colour kBtnTextOff { 0xffe0566a };      // text of a button that is off
inline const juce::Colour kRulerBarInk { 0xffefe2d8 };     // clip editor ruler: bar marks
inline const juce::Colour kNavNoteInk { 0xffe8506a };      // clip editor navigator: notes
inline const juce::Colour kRulerBeatInk { 0xffc4b0aa };    // clip editor ruler: beat marks

// One colour per EQ band, from deep red (band 0) to amber (band 7).
inline const juce::Colour kBandColors[8] = {
    juce::Colour (0xffb41c33), juce::Colour (0xffc62038), juce::Colour (0xffd42339), juce::Colour (0xffe03a2e),
    juce::Colour (0xffee5626), juce::Colour (0xfff57324), juce::Colour (0xffef8e36), juce::Colour (0xffe0a852)
};

// The effect displays' colours (their drawing helpers are ui/fx/FxDrawing.h).
inline const juce::Colour kFxTint { 0xff9e1f14 };    // traces and fills
inline const juce::Colour kFxAmber { 0xffe0a040 };   // values, markers, meter bars
inline const juce::Colour kFxInk { 0xffa89b8e };     // texts
inline const juce::Colour kFxGrid { 0xff1c0808 };    // grid lines

// The about panel's plate and text colours.
inline const juce::Colour kAboutPlateTop { 0xff2c2c2e };
inline const juce::Colour kAboutPlateBot { 0xff262628 };
inline const juce::Colour kAboutEdge { 0xff4a4a4f };   // drawn at alpha 0xcc
inline const juce::Colour kAboutInk { 0xffe03c2c };
} // namespace nolvui
