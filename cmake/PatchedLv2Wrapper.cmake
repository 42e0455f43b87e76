# The LV2 plug-in is built with a copy of the framework's LV2 client wrapper, changed at configure
# time (the system's file stays as the package installed it):
#
# 1. Position: the wrapper reads a host's time:Position only through time:beat, which the common
#    LV2 hosts do not send: they give time:bar and time:barBeat with the metre. Without it the
#    plug-in never learns where in the bar the host is, and nothing can lock to the host's bars.
#    The copy derives the quarter-note position and the last bar start from bar, barBeat and the
#    metre when time:beat is missing. The metre itself (a float count of beats) was cut to whole
#    beats, so 7.5 eighths became bars of 7 that drift from the host's, and a count beyond int
#    overflowed the cast: the copy writes it as whole numbers for the same bar
#    (processor/host/HostMetre.h) and gives neither metre nor bar start when that cannot be done.
#    The place in the bar is read through processor/host/HostBarBeat.h, which also understands a
#    barBeat whose part of a beat is counted in quarter notes (Ardour 7 in x/8 metres). The bar
#    and the frame were cast to integers from whatever numeric atom came, NaN and 1e300 too
#    (undefined): the copy reads them as doubles and keeps only whole counts within 64 bits.
# 2. Maintainer: foaf:mbox takes a mailto: URI; the wrapper writes the bare address, which RDF
#    tools read as a relative file path.
# 3. The description the wrapper writes (manifest.ttl, dsp.ttl, ui.ttl) is made to validate
#    against the LV2 schemas, keeping everything hosts read from it:
#    - the presets' state key (<URI>:Program) is described as a property with a label;
#    - the plug-in is also a doap:Project, the class that maintainer and release belong to;
#    - parameters carry no lv2:portProperty (enumeration, toggled), which belongs to ports; hosts
#      read neither on a parameter, and their scale points stay;
#    - scale points give the value in the parameter's own range (the one the host sends and the
#      range and default are written in), not the framework's 0..1 position;
#    - a parameter whose values are names (it lists them, as a choice does) gets them as scale
#      points like a choice, not only the discrete ones;
#    - the numbers of a parameter (default, minimum, maximum, scale point values), whose range is
#      atom:Float, are decimal literals ("1.0"): written as the framework writes them, a whole
#      number ("1") is an xsd:integer, which LV2 checkers refuse for a float; the digits stay the
#      framework's, so hosts read the same values;
#    - the plug-in names its licence (doap:license, NOLV_LICENSE_URI);
#    - the UI lists ui:noUserResize only as a feature and opts:interface only as extension data,
#      the kinds those URIs are.
#
# Each change replaces text that must appear exactly once in the installed file: another
# framework version stops the configure step with the name of the change that no longer fits.
include(${CMAKE_CURRENT_LIST_DIR}/FrameworkCopy.cmake)

set(NOLV_LV2_WRAPPER_COPY "${CMAKE_BINARY_DIR}/lv2-wrapper/juce_LV2_Client.cpp")
nolv_copy_read(nolv_lv2_wrapper "${JUCE_MODULES_DIR}/juce_audio_plugin_client/LV2/juce_LV2_Client.cpp")

nolv_copy_change(nolv_lv2_wrapper "position: barBeat atom"
[=[        const LV2_Atom* atomBeatsPerMinute = nullptr;
]=]
[=[        const LV2_Atom* atomBeatsPerMinute = nullptr;
        const LV2_Atom* atomBarBeat        = nullptr;
]=])
nolv_copy_change(nolv_lv2_wrapper "position: barBeat query"
[=[                                        { mLV2_TIME__beatsPerMinute,    &atomBeatsPerMinute },
]=]
[=[                                        { mLV2_TIME__beatsPerMinute,    &atomBeatsPerMinute },
                                        { mLV2_TIME__barBeat,           &atomBarBeat },
]=])
nolv_copy_change(nolv_lv2_wrapper "position: the metre in whole numbers"
[=[        const auto numerator   = parser.parseNumericAtom<float>   (atomBeatsPerBar);
        const auto denominator = parser.parseNumericAtom<int32_t> (atomBeatUnit);

        if (numerator.hasValue() && denominator.hasValue())
            info->setTimeSignature (TimeSignature { (int) *numerator, (int) *denominator });
]=]
[=[        // Read as doubles: an atom of any numeric type converts without overflow.
        const auto numerator   = parser.parseNumericAtom<double> (atomBeatsPerBar);
        const auto denominator = parser.parseNumericAtom<double> (atomBeatUnit);

        // The same bar in whole numbers (7.5 eighths as 15 sixteenths), or no metre at all.
        const auto metre = numerator.hasValue() && denominator.hasValue()
                         ? nolvhost::wholeMetre (*numerator, *denominator)
                         : std::nullopt;

        if (metre.has_value())
            info->setTimeSignature (TimeSignature { metre->numerator, metre->denominator });
]=])
nolv_copy_change(nolv_lv2_wrapper "position: the metre's header"
[=[#include <fstream>
]=]
[=[#include <fstream>
#include "processor/host/HostBarBeat.h"
#include "processor/host/HostMetre.h"
]=])
nolv_copy_change(nolv_lv2_wrapper "position: from bar and barBeat"
[=[        info->setBarCount (parser.parseNumericAtom<int64_t> (atomBar));
]=]
[=[        // The bar and the frame are read as doubles and kept only as whole counts within 64 bits:
        // a Float or Double atom's NaN, infinity or 1e300 cast straight to an integer is undefined.
        const auto barValue   = parser.parseNumericAtom<double> (atomBar);
        const auto frameValue = parser.parseNumericAtom<double> (atomFrame);
        const auto bar   = barValue.hasValue()   ? nolvhost::wholeNumber (*barValue)   : std::nullopt;
        const auto frame = frameValue.hasValue() ? nolvhost::wholeNumber (*frameValue) : std::nullopt;
        info->setBarCount (bar.has_value() ? makeOptional (*bar) : nullopt);

        // Hosts that give the bar and the beat within it instead of time:beat.
        if (! info->getPpqPosition().hasValue())
        {
            const auto barBeat = parser.parseNumericAtom<double> (atomBarBeat);

            // Bars as long as the metre given above, which the processor and the position
            // carried between reports measure too; the place in the bar as the host counts it.
            if (bar.has_value() && barBeat.hasValue() && metre.has_value())
            {
                nolvhost::BarBeatReader::Report report;
                report.frame = frame;
                report.rolling = info->getIsPlaying();
                report.bar = *bar;
                report.barBeat = *barBeat;
                report.quartersPerBeat = 4.0 / *denominator;
                report.bpm = parser.parseNumericAtom<double> (atomBeatsPerMinute).orFallback (0.0);

                const auto barStart = (double) *bar * metre->quartersPerBar();
                info->setPpqPositionOfLastBarStart (barStart);
                info->setPpqPosition (barStart + barBeatReader.quartersIntoBar (report, sampleRate));
            }
        }
]=])
nolv_copy_change(nolv_lv2_wrapper "position: the frame as a whole number"
[=[        if (const auto parsed = parser.parseNumericAtom<int64_t> (atomFrame))
        {
            info->setTimeInSamples (*parsed);
            info->setTimeInSeconds ((double) *parsed / sampleRate);
        }
]=]
[=[        if (frame.has_value())
        {
            info->setTimeInSamples (*frame);
            info->setTimeInSeconds ((double) *frame / sampleRate);
        }
]=])
nolv_copy_change(nolv_lv2_wrapper "position: the bar and beat reader"
[=[    Optional<PositionInfo> info;
    double sampleRate;
]=]
[=[    Optional<PositionInfo> info;
    double sampleRate;
    nolvhost::BarBeatReader barBeatReader;   // how this host counts the part of a beat
]=])
nolv_copy_change(nolv_lv2_wrapper "position: barBeat URID"
[=[    X (LV2_TIME__bar)
   #undef X]=]
[=[    X (LV2_TIME__bar)
    X (LV2_TIME__barBeat)
   #undef X]=])
nolv_copy_change(nolv_lv2_wrapper "maintainer: mailto"
[=["\t\tfoaf:mbox <" JucePlugin_ManufacturerEmail "> ;\n"]=]
[=["\t\tfoaf:mbox <mailto:" JucePlugin_ManufacturerEmail "> ;\n"]=])
nolv_copy_change(nolv_lv2_wrapper "description: program key"
[=[                  "\tstate:state [ <" << JucePluginLV2UriProgram << "> \"" << i << "\"^^xsd:int ; ] .\n"
                  "\n";
        }
]=]
[=[                  "\tstate:state [ <" << JucePluginLV2UriProgram << "> \"" << i << "\"^^xsd:int ; ] .\n"
                  "\n";
        }

        if (proc.getNumPrograms() > 0)
            os << "<" << JucePluginLV2UriProgram << ">\n"
                  "\ta <http://www.w3.org/1999/02/22-rdf-syntax-ns#Property> ;\n"
                  "\trdfs:label \"program\" ;\n"
                  "\trdfs:comment \"Index of the plug-in's own program that a preset selects.\" ;\n"
                  "\trdfs:range xsd:int .\n";
]=])
nolv_copy_change(nolv_lv2_wrapper "description: plug-in is a project"
[=[             #endif
              " ;\n"
              "\tdoap:name \"" JucePlugin_Name "\" ;\n"
]=]
[=[             #endif
              " , doap:Project ;\n"
              "\tdoap:name \"" JucePlugin_Name "\" ;\n"
]=])
nolv_copy_change(nolv_lv2_wrapper "description: no port properties on parameters"
[=[                os << "\t ;\n"
                      "\tlv2:portProperty lv2:enumeration " << (param.isBoolean() ? ", lv2:toggled " : "") << ";\n"
                      "\tlv2:scalePoint ";
]=]
[=[                os << " ;\n"
                      "\tlv2:scalePoint ";
]=])
nolv_copy_change(nolv_lv2_wrapper "description: scale points in the parameter's range"
[=[                    const auto value = (float) i / (float) maxIndex;
                    const auto text = param.getText (value, 1024);

                    os << (i != 0 ? ", " : "") << "[\n"
                          "\t\trdfs:label \"" << text << "\" ;\n"
                          "\t\trdf:value " << value << " ;\n"
]=]
[=[                    const auto value = (float) i / (float) maxIndex;
                    const auto text = param.getText (value, 1024);
                    const auto* ranged = dynamic_cast<const RangedAudioParameter*> (&param);
                    const auto hostValue = ranged != nullptr ? ranged->convertFrom0to1 (value) : value;

                    os << (i != 0 ? ", " : "") << "[\n"
                          "\t\trdfs:label \"" << text << "\" ;\n"
                          "\t\trdf:value " << nolvDecimalLiteral (hostValue) << " ;\n"
]=])
# The project's licence, GPL-3.0-or-later (LICENSE), as an SPDX URI; the host suite's description
# check expects the same.
set(NOLV_LICENSE_URI "http://spdx.org/licenses/GPL-3.0-or-later")
nolv_copy_change(nolv_lv2_wrapper "description: decimal literals"
[=[struct RecallFeature
{
]=]
[=[// A number as a Turtle decimal literal: the framework's own text for it ("0.05", "1e+06"), with
// ".0" added to a whole number ("1"), which Turtle would read as an integer.
static String nolvDecimalLiteral (double value)
{
    auto text = String (value);

    if (text.containsOnly ("-0123456789") && text.containsAnyOf ("0123456789"))
        text << ".0";

    return text;
}

struct RecallFeature
{
]=])
nolv_copy_change(nolv_lv2_wrapper "description: parameter numbers as decimals"
[=[                os << "\tlv2:default " << rangedParam->convertFrom0to1 (rangedParam->getDefaultValue()) << " ;\n"
                      "\tlv2:minimum " << rangedParam->getNormalisableRange().start << " ;\n"
                      "\tlv2:maximum " << rangedParam->getNormalisableRange().end;
            }
            else
            {
                os << "\tlv2:default " << param.getDefaultValue() << " ;\n"
]=]
[=[                os << "\tlv2:default " << nolvDecimalLiteral (rangedParam->convertFrom0to1 (rangedParam->getDefaultValue())) << " ;\n"
                      "\tlv2:minimum " << nolvDecimalLiteral (rangedParam->getNormalisableRange().start) << " ;\n"
                      "\tlv2:maximum " << nolvDecimalLiteral (rangedParam->getNormalisableRange().end);
            }
            else
            {
                os << "\tlv2:default " << nolvDecimalLiteral (param.getDefaultValue()) << " ;\n"
]=])
nolv_copy_change(nolv_lv2_wrapper "description: scale points for named values"
[=[            if (param.isDiscrete() && 2 <= numSteps && numSteps < stepLimit)
]=]
[=[            if ((param.isDiscrete() || ! param.getAllValueStrings().isEmpty()) && 2 <= numSteps && numSteps < stepLimit)
]=])
string(CONFIGURE
[=[              "\tdoap:description \"" JucePlugin_Desc "\" ;\n"
              "\tdoap:license <@NOLV_LICENSE_URI@> ;\n"
]=] nolv_lv2_licence @ONLY)
nolv_copy_change(nolv_lv2_wrapper "description: licence"
[=[              "\tdoap:description \"" JucePlugin_Desc "\" ;\n"
]=]
"${nolv_lv2_licence}")
nolv_copy_change(nolv_lv2_wrapper "description: UI extension data"
[=[              "\t\topts:interface ,\n"
              "\t\tui:noUserResize ,\n" // resize and noUserResize are always present in the extension data array
              "\t\tui:resize ;\n"
]=]
[=[              "\t\topts:interface ,\n"
              "\t\tui:resize ;\n"
]=])
nolv_copy_change(nolv_lv2_wrapper "description: UI optional features"
[=[              "\t\t" << resizeFeatureString << " ,\n"
              "\t\topts:interface ,\n"
              "\t\topts:options ;\n\n"
]=]
[=[              "\t\t" << resizeFeatureString << " ,\n"
              "\t\topts:options ;\n\n"
]=])

# --- The plug-in message thread (a block of its own) ---
# The wrapper includes the copy of the framework's plug-in message thread made by
# cmake/PatchedMessageThread.cmake, whose start at a thread limit returns at once: every instance
# made while the process met its limit waited 10 s in its constructor, and every UI closed then
# 10 s more.
nolv_copy_change(nolv_lv2_wrapper "message thread: the copy"
[=[#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>
]=]
"#include \"${NOLV_MESSAGE_THREAD_COPY}\"
")
# --- end of the plug-in message thread's block ---

nolv_copy_write("${NOLV_LV2_WRAPPER_COPY}" "${nolv_lv2_wrapper}")

# The LV2 format target compiles the copy in place of the installed file.
nolv_copy_compile_instead(juce_audio_plugin_client_LV2 juce_audio_plugin_client_LV2.cpp "${NOLV_LV2_WRAPPER_COPY}")
