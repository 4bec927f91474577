# Reads every `#include "folder/..."` of the layered folders and fails on one that crosses
# a forbidden line, and on a CMakeLists.txt that puts the whole source root on an include
# path (which would let the compiler accept such an include).
#   cmake -DROOT=<source root> -P check_layers.cmake
# CONTRIBUTING.md shows the same table; change the two together.

cmake_minimum_required(VERSION 3.25)

# What each folder may include besides itself.
set(may_bank)
set(may_formats bank)
set(may_results bank)
set(may_controls)
set(may_setup bank controls results)
set(may_quiz bank controls results)
set(may_editor bank formats controls results)
set(may_tools bank formats results)
set(may_results_ui bank controls setup quiz results)
set(may_app bank controls setup quiz results results_ui)
# Files with rules of their own.
set(may_app/editor_main.cpp bank formats controls editor)
# An inline helper for the two windows that turns bank bytes into a QString; it belongs
# beside them, and goes from this list when it moves there.
set(may_controls/text.h bank)

set(layers bank formats results controls setup quiz results_ui editor tools app)

if(NOT ROOT)
    message(FATAL_ERROR "usage: cmake -DROOT=<source root> -P check_layers.cmake")
endif()
get_filename_component(ROOT ${ROOT} ABSOLUTE)
set(faults 0)
foreach(layer IN LISTS layers)
    if(NOT IS_DIRECTORY ${ROOT}/${layer})
        continue()
    endif()
    file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.cpp)
    foreach(source IN LISTS sources)
        if(DEFINED may_${source})
            set(allowed ${may_${source}})
        else()
            set(allowed ${may_${layer}})
        endif()
        file(STRINGS ${ROOT}/${source} lines)
        set(number 0)
        foreach(line IN LISTS lines)
            math(EXPR number "${number} + 1")
            if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\"")
                continue()
            endif()
            set(path ${CMAKE_MATCH_1})
            if(path MATCHES "^\\.\\./|/\\.\\./")
                message("${source}:${number}: \"${path}\" climbs out of its folder; "
                        "include headers by their path from the source root")
                math(EXPR faults "${faults} + 1")
            elseif(path MATCHES "^([^/]+)/")
                set(used ${CMAKE_MATCH_1})
                if(NOT used STREQUAL layer AND NOT used IN_LIST allowed)
                    string(REPLACE ";" ", " shown "${allowed}")
                    if(shown STREQUAL "")
                        set(shown "no other folder")
                    else()
                        set(shown "only ${shown}")
                    endif()
                    message("${source}:${number}: includes ${path}, but ${layer} may use ${shown}")
                    math(EXPR faults "${faults} + 1")
                endif()
            endif()
        endforeach()
    endforeach()
endforeach()

file(GLOB lists RELATIVE ${ROOT} ${ROOT}/CMakeLists.txt ${ROOT}/*/CMakeLists.txt)
foreach(list IN LISTS lists)
    file(READ ${ROOT}/${list} text)
    string(REGEX MATCHALL "(target_)?include_directories\\([^)]*\\)" calls "${text}")
    foreach(call IN LISTS calls)
        if(call MATCHES "\\\${(PROJECT|CMAKE)_SOURCE_DIR}[ \t\n)]")
            message("${list}: ${call} puts the whole source root on the include path; "
                    "use vemsa_headers()")
            math(EXPR faults "${faults} + 1")
        endif()
    endforeach()
endforeach()

if(faults GREATER 0)
    message(FATAL_ERROR "layering: ${faults} fault(s)")
endif()
message("layering: every include stays within its layer")
