# The bundles as scripts/install-bundles.sh installs them: the plug-in binaries carry no symbol
# table (only the dynamic symbols a host needs, the entry points among them), while the build's
# own binaries keep theirs for profilers and backtraces.
#   cmake -DSCRIPT=<install-bundles.sh> -DARTEFACTS=<…/Release> -DDEST=<scratch folder> -DNM=<nm> -P CheckInstalledBundles.cmake
file(REMOVE_RECURSE "${DEST}")
execute_process(COMMAND "${SCRIPT}" "${ARTEFACTS}" "${DEST}" RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${SCRIPT} failed (${rc})")
endif()

# nm lists the symbol table; without one it says so and fails.
function(symbol_count library out)
    execute_process(COMMAND ${NM} --defined-only "${library}" OUTPUT_VARIABLE listed ERROR_QUIET RESULT_VARIABLE rc)
    string(REGEX MATCHALL "\n" lines "${listed}")
    list(LENGTH lines n)
    set(${out} ${n} PARENT_SCOPE)
endfunction()

set(pairs
    "VST3/Nolv Bass Synth.vst3/Contents/x86_64-linux/Nolv Bass Synth.so|.vst3/Nolv Bass Synth.vst3/Contents/x86_64-linux/Nolv Bass Synth.so|GetPluginFactory"
    "LV2/Nolv Bass Synth.lv2/libNolv Bass Synth.so|.lv2/Nolv Bass Synth.lv2/libNolv Bass Synth.so|lv2_descriptor")
foreach(pair IN LISTS pairs)
    string(REPLACE "|" ";" parts "${pair}")
    list(GET parts 0 built)
    list(GET parts 1 installed)
    list(GET parts 2 entry)
    if(NOT EXISTS "${DEST}/${installed}")
        message(FATAL_ERROR "not installed: ${DEST}/${installed}")
    endif()
    symbol_count("${ARTEFACTS}/${built}" kept)
    symbol_count("${DEST}/${installed}" left)
    if(kept LESS 1000)
        message(FATAL_ERROR "the build's own ${built} lost its symbols (${kept} left)")
    endif()
    if(left GREATER 0)
        message(FATAL_ERROR "${installed} is installed with ${left} symbols in its symbol table")
    endif()
    execute_process(COMMAND ${NM} -D --defined-only "${DEST}/${installed}" OUTPUT_VARIABLE dynamic)
    if(NOT dynamic MATCHES " T ${entry}\n")
        message(FATAL_ERROR "${installed} no longer exports ${entry}")
    endif()
    file(SIZE "${ARTEFACTS}/${built}" before)
    file(SIZE "${DEST}/${installed}" after)
    message(STATUS "${installed}: ${before} -> ${after} bytes, ${entry} exported, no symbol table")
endforeach()
file(REMOVE_RECURSE "${DEST}")
