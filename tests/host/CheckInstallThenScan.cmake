# Installed with scripts/install-bundles.sh and scanned at once: a host's cache written the moment
# the script returns (Ardour's VST3 scanner, run straight after it) must be dated a whole second
# after every installed file. Ardour compares the seconds of the VST3 binary and of its cache
# entry and takes an entry of the same second as stale, leaving the VST3 out of its list.
#   cmake -DSCRIPT=<install-bundles.sh> -DARTEFACTS=<…/Release> -DDEST=<scratch folder> -P CheckInstallThenScan.cmake
file(REMOVE_RECURSE "${DEST}")
# Started as a second begins: an install that takes less than a second (most do) then ends in the
# second it began in, as in the run that went wrong.
string(TIMESTAMP start "%s" UTC)
set(now "${start}")
while(now STREQUAL start)
    execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 0.01)
    string(TIMESTAMP now "%s" UTC)
endwhile()
execute_process(COMMAND "${SCRIPT}" "${ARTEFACTS}" "${DEST}" RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${SCRIPT} failed (${rc})")
endif()
file(TOUCH "${DEST}/scan-cache")
file(TIMESTAMP "${DEST}/scan-cache" scanned "%s" UTC)

file(GLOB_RECURSE installed LIST_DIRECTORIES false "${DEST}/.vst3/*" "${DEST}/.lv2/*")
list(LENGTH installed n)
if(n LESS 7)
    message(FATAL_ERROR "only ${n} files installed under ${DEST}")
endif()
foreach(f IN LISTS installed)
    file(TIMESTAMP "${f}" written "%s" UTC)
    if(written STREQUAL "" OR NOT written LESS scanned)
        message(FATAL_ERROR "${f} is dated ${written}, a cache written at once after the install "
                            "${scanned}: a host comparing whole seconds takes that cache as stale")
    endif()
endforeach()
message(STATUS "${n} installed files dated before a scan run at once (${scanned})")
file(REMOVE_RECURSE "${DEST}")
