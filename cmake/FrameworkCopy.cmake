# Copies of framework files changed at configure time, for the plug-in builds (the installed files
# stay as the package made them). Each change replaces text that must appear exactly once in the
# installed file: another framework version stops the configure step with the name of the change
# that no longer fits, rather than building something nobody read.

# Reads the installed file into <var> and makes a configure run follow it.
function(nolv_copy_read var original)
    set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${original}")
    file(READ "${original}" text)
    set(${var} "${text}" PARENT_SCOPE)
endfunction()

# In the text held by <var>, <from> (found exactly once) becomes <to>.
function(nolv_copy_change var what from to)
    string(FIND "${${var}}" "${from}" first)
    string(FIND "${${var}}" "${from}" last REVERSE)
    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR "The framework copy change '${what}' (in ${var}) does not fit the installed "
                            "file: its anchor text is missing or appears more than once.")
    endif()
    string(REPLACE "${from}" "${to}" changed "${${var}}")
    set(${var} "${changed}" PARENT_SCOPE)
endfunction()

# Writes the copy only when it changed, so that a new configure run rebuilds nothing.
function(nolv_copy_write path text)
    set(before "")
    if(EXISTS "${path}")
        file(READ "${path}" before)
    endif()
    if(NOT before STREQUAL text)
        file(WRITE "${path}" "${text}")
    endif()
endfunction()

# The format target <target> compiles <copy> in place of the framework source whose path ends in
# <name>. Exactly one entry must go: were the framework's file renamed, the filter would let both
# compile and the link fail on duplicate symbols, far from the reason.
function(nolv_copy_compile_instead target name copy)
    get_target_property(sources ${target} INTERFACE_SOURCES)
    list(LENGTH sources before)
    string(REPLACE "." "\\." pattern "${name}")
    list(FILTER sources EXCLUDE REGEX "/${pattern}$")
    list(LENGTH sources after)
    math(EXPR removed "${before} - ${after}")
    if(NOT removed EQUAL 1)
        message(FATAL_ERROR "The framework copy ${copy} replaces ${name} among the sources of ${target}, "
                            "but ${removed} entries matched it (one expected): the framework changed.")
    endif()
    list(APPEND sources "${copy}")
    set_target_properties(${target} PROPERTIES INTERFACE_SOURCES "${sources}")
endfunction()
