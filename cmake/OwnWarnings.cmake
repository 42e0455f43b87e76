# The project's own sources build without a warning at the level the engine library sets for every
# target that uses it (juce_recommended_warning_flags), and a new warning fails the build: every
# source under the source folder, in every target, gets -Werror. The framework is held to neither:
# its headers are read as system headers (what warns inside them is not ours to mend, and a warning
# about our code is still reported where our code is), and its own sources, which our targets
# compile too (modules, format wrappers, the patched LV2 wrapper in the build folder), keep their
# warnings as warnings. What is generated is told apart by lying in the build folder, so a build
# in the source folder itself is refused at the top of the list.
#
# Included at the end of the top-level list, once every target exists.
option(NOLV_WARNINGS_AS_ERRORS "Fail the build on a warning in the project's own sources" ON)

# Every target defined in a folder and the folders below it.
function(nolv_targets_below dir out)
    get_property(found DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        nolv_targets_below("${sub}" below)
        list(APPEND found ${below})
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

nolv_targets_below("${CMAKE_SOURCE_DIR}" nolv_all_targets)

# The framework's sources, which reach our targets through its module targets. GCC 12 reports
# the framework's listener lists as keeping a dangling pointer (an iterator on the stack that the
# list points to only while a call runs, and forgets before it returns): dozens of false reports
# from its sources alone, so they are compiled without that one check. Our own sources keep it.
set(nolv_framework_sources)
foreach(target IN LISTS nolv_all_targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" AND target MATCHES "^juce_")
        get_target_property(sources ${target} INTERFACE_SOURCES)
        if(sources)
            list(FILTER sources EXCLUDE REGEX "^\\$<")
            list(APPEND nolv_framework_sources ${sources})
        endif()
    endif()
endforeach()
list(REMOVE_DUPLICATES nolv_framework_sources)

foreach(target IN LISTS nolv_all_targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
        continue()
    endif()

    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND nolv_framework_sources)
        set_property(SOURCE ${nolv_framework_sources} TARGET_DIRECTORY ${target}
                     APPEND PROPERTY COMPILE_OPTIONS -Wno-dangling-pointer)
    endif()

    # A console program on the engine gets JUCE_STANDALONE_APPLICATION twice: the plug-in's value
    # through the engine's definitions and 1 from juce_add_console_app. Both are 1 here; the
    # engine's, the later on the command line and so the one in force, is kept.
    get_target_property(definitions ${target} COMPILE_DEFINITIONS)
    if(definitions AND "JUCE_STANDALONE_APPLICATION=1" IN_LIST definitions)
        get_target_property(links ${target} LINK_LIBRARIES)
        if("nolv_engine" IN_LIST links OR "NolvBassSynth" IN_LIST links)
            list(REMOVE_ITEM definitions "JUCE_STANDALONE_APPLICATION=1")
            set_target_properties(${target} PROPERTIES COMPILE_DEFINITIONS "${definitions}")
        endif()
    endif()

    if(NOT NOLV_WARNINGS_AS_ERRORS)
        continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(target_dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
        if(source MATCHES "^\\$<")
            continue()
        endif()
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${target_dir}" NORMALIZE OUTPUT_VARIABLE path)
        cmake_path(IS_PREFIX CMAKE_SOURCE_DIR "${path}" NORMALIZE ours)
        cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${path}" NORMALIZE generated)
        if(ours AND NOT generated AND path MATCHES "\\.(c|cc|cpp)$")
            set_property(SOURCE "${path}" TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS -Werror)
        endif()
    endforeach()
endforeach()
