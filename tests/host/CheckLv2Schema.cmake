# The LV2 bundle's description (every .ttl in it) must validate against the LV2 schemas with no
# error. sord_validate (Debian package sordi) is looked for when the test runs; without it the
# test says so and ctest reports it as skipped.
#
# The schemas are the bundles Debian's lv2-dev installs in LV2_SCHEMA_DIR, every .ttl
# in each. lv2-dev's own lv2_validate cannot stand in: it names core.lv2/lv2core.doap.ttl, which
# the package does not ship.
set(schema_bundles
    atom buf-size core data-access dynmanifest event instance-access log midi morph options
    parameters patch port-groups port-props presets resize-port schemas state time ui units
    uri-map urid worker)

find_program(SORD_VALIDATE sord_validate)
if(NOT SORD_VALIDATE)
    message(STATUS "sord_validate is not installed (Debian package sordi): LV2 validation skipped")
    return()
endif()

set(schemas)
foreach(bundle ${schema_bundles})
    file(GLOB files "${LV2_SCHEMA_DIR}/${bundle}.lv2/*.ttl")
    if(NOT files)
        message(FATAL_ERROR "no LV2 schema in ${LV2_SCHEMA_DIR}/${bundle}.lv2 (Debian package lv2-dev)")
    endif()
    list(APPEND schemas ${files})
endforeach()

file(GLOB described "${BUNDLE}/*.ttl")
if(NOT described)
    message(FATAL_ERROR "${BUNDLE} holds no .ttl file")
endif()

execute_process(COMMAND ${SORD_VALIDATE} ${schemas} ${described}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(report "${out}${err}")
string(REGEX MATCHALL "(^|\n)error: " errors "${report}")
list(LENGTH errors count)
if(rc EQUAL 0 AND count EQUAL 0)
    list(LENGTH schemas n)
    message(STATUS "the LV2 description validates against ${n} schema files")
    return()
endif()

# sord_validate prints each error as its message and the triple's subject, predicate and object
# on lines of their own: one line per kind of error, with its count and a first example.
string(REPLACE ";" "\\;" report "${report}")
string(REGEX REPLACE "\n(error: )" ";\\1" entries "${report}")
set(kinds)
foreach(entry IN LISTS entries)
    if(NOT entry MATCHES "^error: ")
        continue()
    endif()
    string(REGEX REPLACE "[ \t]*\n[ \t\n]*" " | " entry "${entry}")
    # The message and the predicate name a kind; the subject (a preset, a parameter) varies.
    string(REGEX MATCH "^error: [^|]*" message "${entry}")
    string(REGEX MATCH "\\| [^|]*\\| ([^|]*)" triple "${entry}")
    set(kind "${message}[${CMAKE_MATCH_1}]")
    string(MAKE_C_IDENTIFIER "${kind}" key)
    if(NOT DEFINED count_${key})
        set(count_${key} 0)
        set(example_${key} "${entry}")
        list(APPEND kinds ${key})
    endif()
    math(EXPR count_${key} "${count_${key}} + 1")
endforeach()
foreach(key IN LISTS kinds)
    message("${count_${key}} x ${example_${key}}")
endforeach()
message(FATAL_ERROR "sord_validate found ${count} errors in the LV2 description (exit code ${rc})")
