# lilv must load the bundle and see every parameter the plug-in declares as writable, the
# maintainer, the presets and the UI, as hosts show them.
set(ttl ${OUT_DIR}/lv2info-plugin.ttl)
file(REMOVE ${ttl})
execute_process(COMMAND ${CMAKE_COMMAND} -E env "LV2_PATH=${LV2_DIR}:/usr/lib/lv2" ${LV2INFO} -p ${ttl} ${URI}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS ${ttl})
    message(FATAL_ERROR "lv2info failed (${rc}): ${err}")
endif()
file(READ ${ttl} text)
# The writable list: "<patch#writable> <a> ,\n <b> ,\n ... <z> ;" (or ending with ".").
string(REGEX MATCH "patch#writable> (<[^>]+> ,[ \t\r\n]+)*<[^>]+> [;.]" writable "${text}")
if(writable STREQUAL "")
    message(FATAL_ERROR "lv2info lists no writable parameters")
endif()
string(REGEX MATCHALL "<${URI}:[A-Za-z0-9_]+>" params "${writable}")
list(LENGTH params n)
message(STATUS "lv2info lists ${n} writable parameters")
if(NOT n EQUAL ${EXPECTED})
    message(FATAL_ERROR "lv2info lists ${n} parameters, expected ${EXPECTED}")
endif()

# The maintainer's address is a mailto: URI (a bare address reads as a file next to the bundle).
execute_process(COMMAND ${CMAKE_COMMAND} -E env "LV2_PATH=${LV2_DIR}:/usr/lib/lv2" ${LV2INFO} ${URI}
                RESULT_VARIABLE rc OUTPUT_VARIABLE info ERROR_VARIABLE err)
string(REGEX MATCH "Author Email:[ \t]*[^\r\n]*" email "${info}")
if(NOT email MATCHES "Author Email:[ \t]*mailto:[^ @/]+@[^ /]+$")
    message(FATAL_ERROR "the maintainer's address is not a mailto: URI: '${email}'")
endif()

# What hosts list besides the parameters: the factory presets by name, the instrument class and the UI.
string(REGEX MATCH "\n\tPresets:[ \t]*\n(\t[ \t]+[^\n]*\n)*" presets "${info}")
string(REGEX MATCHALL "\n\t[ \t]+[^\n]+" presetNames "${presets}")
list(LENGTH presetNames n)
if(NOT n EQUAL ${EXPECTED_PRESETS})
    message(FATAL_ERROR "lv2info lists ${n} presets, expected ${EXPECTED_PRESETS}")
endif()
if(NOT presets MATCHES "\n\t[ \t]+INIT\n")
    message(FATAL_ERROR "lv2info lists no preset named INIT")
endif()
if(NOT info MATCHES "\n\tClass:[ \t]+Instrument Plugin\n")
    message(FATAL_ERROR "lv2info does not class the plug-in as an instrument")
endif()
if(NOT info MATCHES "\n\tUIs:[ \t]*\n\t\t${URI}:UI\n\t\t\tClass:[ \t]+http://lv2plug.in/ns/extensions/ui#X11UI\n")
    message(FATAL_ERROR "lv2info lists no X11 UI")
endif()
