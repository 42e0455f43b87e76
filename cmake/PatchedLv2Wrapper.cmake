# The LV2 plug-in is built with a copy of the framework's LV2 client wrapper, changed in three
# places at configure time (the system's file stays as the package installed it):
#
# 1. Position: the wrapper reads a host's time:Position only through time:beat, which the common
#    LV2 hosts do not send: they give time:bar and time:barBeat with the metre. Without it the
#    plug-in never learns where in the bar the host is, and nothing can lock to the host's bars.
#    The copy derives the quarter-note position and the last bar start from bar, barBeat and the
#    metre when time:beat is missing. The metre itself (a float count of beats) was cut to whole
#    beats, so 7.5 eighths became bars of 7 that drift from the host's, and a count beyond int
#    overflowed the cast: the copy writes it as whole numbers for the same bar
#    (processor/HostMetre.h) and gives neither metre nor bar start when that cannot be done.
# 2. Maintainer: foaf:mbox takes a mailto: URI; the wrapper writes the bare address, which RDF
#    tools read as a relative file path.
# 3. Automation: parameters whose range is skewed (and lies above 0) carry the logarithmic port
#    property, so a host that honours it draws and moves them on a curve, not a straight line.
#
# Each change replaces text that must appear exactly once in the installed file: another
# framework version stops the configure step with the name of the change that no longer fits.
set(NOLV_LV2_WRAPPER_ORIGINAL "${JUCE_MODULES_DIR}/juce_audio_plugin_client/LV2/juce_LV2_Client.cpp")
set(NOLV_LV2_WRAPPER_COPY "${CMAKE_BINARY_DIR}/lv2-wrapper/juce_LV2_Client.cpp")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${NOLV_LV2_WRAPPER_ORIGINAL}")

file(READ "${NOLV_LV2_WRAPPER_ORIGINAL}" nolv_lv2_wrapper)

function(nolv_lv2_wrapper_change what from to)
    string(FIND "${nolv_lv2_wrapper}" "${from}" first)
    string(FIND "${nolv_lv2_wrapper}" "${from}" last REVERSE)
    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR "The LV2 wrapper change '${what}' does not fit ${NOLV_LV2_WRAPPER_ORIGINAL}: "
                            "its anchor text is missing or appears more than once.")
    endif()
    string(REPLACE "${from}" "${to}" changed "${nolv_lv2_wrapper}")
    set(nolv_lv2_wrapper "${changed}" PARENT_SCOPE)
endfunction()

nolv_lv2_wrapper_change("position: barBeat atom"
[=[        const LV2_Atom* atomBeatsPerMinute = nullptr;
]=]
[=[        const LV2_Atom* atomBeatsPerMinute = nullptr;
        const LV2_Atom* atomBarBeat        = nullptr;
]=])
nolv_lv2_wrapper_change("position: barBeat query"
[=[                                        { mLV2_TIME__beatsPerMinute,    &atomBeatsPerMinute },
]=]
[=[                                        { mLV2_TIME__beatsPerMinute,    &atomBeatsPerMinute },
                                        { mLV2_TIME__barBeat,           &atomBarBeat },
]=])
nolv_lv2_wrapper_change("position: the metre in whole numbers"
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
nolv_lv2_wrapper_change("position: the metre's header"
[=[#include <fstream>
]=]
[=[#include <fstream>
#include "processor/HostMetre.h"
]=])
nolv_lv2_wrapper_change("position: from bar and barBeat"
[=[        info->setBarCount (parser.parseNumericAtom<int64_t> (atomBar));
]=]
[=[        info->setBarCount (parser.parseNumericAtom<int64_t> (atomBar));

        // Hosts that give the bar and the beat within it instead of time:beat.
        if (! info->getPpqPosition().hasValue())
        {
            const auto bar     = parser.parseNumericAtom<int64_t> (atomBar);
            const auto barBeat = parser.parseNumericAtom<double>  (atomBarBeat);

            // Bars as long as the metre given above, which the processor and the position
            // carried between reports measure too.
            if (bar.hasValue() && barBeat.hasValue() && metre.has_value())
            {
                const auto quartersPerBeat = 4.0 / *denominator;
                const auto barStart = (double) *bar * metre->quartersPerBar();
                info->setPpqPositionOfLastBarStart (barStart);
                info->setPpqPosition (barStart + *barBeat * quartersPerBeat);
            }
        }
]=])
nolv_lv2_wrapper_change("position: barBeat URID"
[=[    X (LV2_TIME__bar)
   #undef X]=]
[=[    X (LV2_TIME__bar)
    X (LV2_TIME__barBeat)
   #undef X]=])
nolv_lv2_wrapper_change("maintainer: mailto"
[=["\t\tfoaf:mbox <" JucePlugin_ManufacturerEmail "> ;\n"]=]
[=["\t\tfoaf:mbox <mailto:" JucePlugin_ManufacturerEmail "> ;\n"]=])
nolv_lv2_wrapper_change("automation: logarithmic hint"
[=[                      "\tlv2:maximum " << rangedParam->getNormalisableRange().end;
]=]
[=[                      "\tlv2:maximum " << rangedParam->getNormalisableRange().end;

                const auto& range = rangedParam->getNormalisableRange();

                if (range.skew != 1.0f && range.start > 0.0f && ! param.isDiscrete())
                    os << " ;\n\tlv2:portProperty pprop:logarithmic";
]=])

# Written only when it changed, so that a new configure run does not rebuild the LV2 plug-in.
set(nolv_lv2_wrapper_before "")
if(EXISTS "${NOLV_LV2_WRAPPER_COPY}")
    file(READ "${NOLV_LV2_WRAPPER_COPY}" nolv_lv2_wrapper_before)
endif()
if(NOT nolv_lv2_wrapper_before STREQUAL nolv_lv2_wrapper)
    file(WRITE "${NOLV_LV2_WRAPPER_COPY}" "${nolv_lv2_wrapper}")
endif()

# The LV2 format target compiles the copy in place of the installed file.
get_target_property(nolv_lv2_wrapper_sources juce_audio_plugin_client_LV2 INTERFACE_SOURCES)
list(FILTER nolv_lv2_wrapper_sources EXCLUDE REGEX "/juce_audio_plugin_client_LV2\\.cpp$")
list(APPEND nolv_lv2_wrapper_sources "${NOLV_LV2_WRAPPER_COPY}")
set_target_properties(juce_audio_plugin_client_LV2 PROPERTIES INTERFACE_SOURCES "${nolv_lv2_wrapper_sources}")
