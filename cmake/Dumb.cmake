# DUMB 0.9.3 from Debian's original tarball, verified, extracted into the
# build tree, patched with our patch series in order, built as a static
# library with its own flags. Its source is never part of our tree.
#
#   tralmo_add_dumb(PATCHES <folder of *.patch> DESTINATION <folder> [TARGET <name>])
#   tralmo_add_dumb(UNPATCHED DESTINATION <folder> TARGET <name>)
#
# extracts into DESTINATION/dumb-0.9.3, adds the library `dumb` (or TARGET)
# and sets DUMB_ROOT, the patched source tree, in the caller's scope.
# UNPATCHED builds Debian's DUMB as it comes, for comparisons only.

# The tarball's name and SHA-256, shared with scripts/setup.sh.
set(tralmo_dumb_tarball_file "${CMAKE_CURRENT_LIST_DIR}/dumb_tarball.txt")
file(STRINGS "${tralmo_dumb_tarball_file}" tralmo_dumb_tarball_lines REGEX "^DUMB_[A-Z0-9_]+=")
foreach(line IN LISTS tralmo_dumb_tarball_lines)
    string(REGEX MATCH "^([A-Z0-9_]+)=(.*)$" _ "${line}")
    set(tralmo_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
endforeach()
if(NOT tralmo_DUMB_TARBALL OR NOT tralmo_DUMB_SHA256)
    message(FATAL_ERROR "${tralmo_dumb_tarball_file} names no DUMB_TARBALL and DUMB_SHA256")
endif()

set(TRALMO_DUMB_TARBALL "$ENV{HOME}/.cache/tralmo/${tralmo_DUMB_TARBALL}"
    CACHE FILEPATH "Debian's ${tralmo_DUMB_TARBALL} (scripts/setup.sh fetches it)")
set(TRALMO_DUMB_SHA256 "${tralmo_DUMB_SHA256}")

function(tralmo_add_dumb)
    cmake_parse_arguments(ARG "UNPATCHED" "PATCHES;DESTINATION;TARGET" "" ${ARGN})
    if((NOT ARG_PATCHES AND NOT ARG_UNPATCHED) OR NOT ARG_DESTINATION)
        message(FATAL_ERROR "tralmo_add_dumb needs PATCHES (or UNPATCHED) and DESTINATION")
    endif()
    if(NOT ARG_TARGET)
        set(ARG_TARGET dumb)
    endif()

    if(NOT EXISTS "${TRALMO_DUMB_TARBALL}")
        message(FATAL_ERROR "DUMB tarball not found at ${TRALMO_DUMB_TARBALL}; run scripts/setup.sh")
    endif()
    file(SHA256 "${TRALMO_DUMB_TARBALL}" dumb_actual_sha256)
    if(NOT dumb_actual_sha256 STREQUAL TRALMO_DUMB_SHA256)
        message(FATAL_ERROR "${TRALMO_DUMB_TARBALL} has SHA-256 ${dumb_actual_sha256}, "
                            "expected ${TRALMO_DUMB_SHA256}; refusing to build")
    endif()

    set(dumb_patches "")
    if(NOT ARG_UNPATCHED)
        file(GLOB dumb_patches "${ARG_PATCHES}/*.patch")
    endif()
    list(SORT dumb_patches)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 "${tralmo_dumb_tarball_file}" "${TRALMO_DUMB_TARBALL}" ${ARG_PATCHES} ${dumb_patches})

    # Extract again whenever the tarball or any patch changes.
    set(dumb_fingerprint "${dumb_actual_sha256}")
    foreach(patch IN LISTS dumb_patches)
        file(SHA256 "${patch}" patch_sha256)
        string(APPEND dumb_fingerprint ";${patch}=${patch_sha256}")
    endforeach()

    set(dumb_root "${ARG_DESTINATION}/dumb-0.9.3")
    set(dumb_stamp "${ARG_DESTINATION}/dumb-0.9.3.stamp")
    set(dumb_old_fingerprint "")
    if(EXISTS "${dumb_stamp}")
        file(READ "${dumb_stamp}" dumb_old_fingerprint)
    endif()

    if(NOT dumb_old_fingerprint STREQUAL dumb_fingerprint OR NOT EXISTS "${dumb_root}")
        find_program(PATCH_PROGRAM patch REQUIRED)
        file(REMOVE_RECURSE "${dumb_root}")
        file(ARCHIVE_EXTRACT INPUT "${TRALMO_DUMB_TARBALL}" DESTINATION "${ARG_DESTINATION}")
        foreach(patch IN LISTS dumb_patches)
            execute_process(COMMAND "${PATCH_PROGRAM}" -p1 --batch --silent -i "${patch}"
                            WORKING_DIRECTORY "${dumb_root}"
                            RESULT_VARIABLE patch_result)
            if(NOT patch_result EQUAL 0)
                message(FATAL_ERROR "DUMB patch ${patch} does not apply")
            endif()
        endforeach()
        file(WRITE "${dumb_stamp}" "${dumb_fingerprint}")
    endif()

    file(GLOB dumb_sources
         "${dumb_root}/src/core/*.c"
         "${dumb_root}/src/helpers/*.c"
         "${dumb_root}/src/it/*.c")

    add_library(${ARG_TARGET} STATIC ${dumb_sources})
    target_include_directories(${ARG_TARGET} SYSTEM PUBLIC "${dumb_root}/include")
    # DUMB's own release flags; its warnings are not ours to fix.
    target_compile_options(${ARG_TARGET} PRIVATE -O2 -ffast-math -fomit-frame-pointer -w)
    set_target_properties(${ARG_TARGET} PROPERTIES C_STANDARD 90 C_EXTENSIONS ON)

    set(DUMB_ROOT "${dumb_root}" PARENT_SCOPE)
endfunction()
