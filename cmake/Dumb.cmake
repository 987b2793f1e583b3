# DUMB 0.9.3 from Debian's original tarball, verified, extracted into the
# build tree, patched with patches/dumb/*.patch in order, built as a static
# library with its own flags. Its source is never part of our tree.

set(TRALMO_DUMB_TARBALL "$ENV{HOME}/.cache/tralmo/libdumb_0.9.3.orig.tar.gz"
    CACHE FILEPATH "Debian's libdumb_0.9.3.orig.tar.gz (scripts/setup.sh fetches it)")
set(TRALMO_DUMB_SHA256 8d44fbc9e57f3bac9f761c3b12ce102d47d717f0dd846657fb988e0bb5d1ea33)

if(NOT EXISTS "${TRALMO_DUMB_TARBALL}")
    message(FATAL_ERROR "DUMB tarball not found at ${TRALMO_DUMB_TARBALL}; run scripts/setup.sh")
endif()
file(SHA256 "${TRALMO_DUMB_TARBALL}" dumb_actual_sha256)
if(NOT dumb_actual_sha256 STREQUAL TRALMO_DUMB_SHA256)
    message(FATAL_ERROR "${TRALMO_DUMB_TARBALL} has SHA-256 ${dumb_actual_sha256}, "
                        "expected ${TRALMO_DUMB_SHA256}; refusing to build")
endif()

file(GLOB dumb_patches "${PROJECT_SOURCE_DIR}/patches/dumb/*.patch")
list(SORT dumb_patches)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${TRALMO_DUMB_TARBALL}" "${PROJECT_SOURCE_DIR}/patches/dumb" ${dumb_patches})

# Extract again whenever the tarball or any patch changes.
set(dumb_fingerprint "${dumb_actual_sha256}")
foreach(patch IN LISTS dumb_patches)
    file(SHA256 "${patch}" patch_sha256)
    string(APPEND dumb_fingerprint ";${patch}=${patch_sha256}")
endforeach()

set(DUMB_ROOT "${CMAKE_BINARY_DIR}/dumb-0.9.3")
set(dumb_stamp "${CMAKE_BINARY_DIR}/dumb-0.9.3.stamp")
set(dumb_old_fingerprint "")
if(EXISTS "${dumb_stamp}")
    file(READ "${dumb_stamp}" dumb_old_fingerprint)
endif()

if(NOT dumb_old_fingerprint STREQUAL dumb_fingerprint OR NOT EXISTS "${DUMB_ROOT}")
    find_program(PATCH_PROGRAM patch REQUIRED)
    file(REMOVE_RECURSE "${DUMB_ROOT}")
    file(ARCHIVE_EXTRACT INPUT "${TRALMO_DUMB_TARBALL}" DESTINATION "${CMAKE_BINARY_DIR}")
    foreach(patch IN LISTS dumb_patches)
        execute_process(COMMAND "${PATCH_PROGRAM}" -p1 --batch --silent -i "${patch}"
                        WORKING_DIRECTORY "${DUMB_ROOT}"
                        RESULT_VARIABLE patch_result)
        if(NOT patch_result EQUAL 0)
            message(FATAL_ERROR "DUMB patch ${patch} does not apply")
        endif()
    endforeach()
    file(WRITE "${dumb_stamp}" "${dumb_fingerprint}")
endif()

file(GLOB dumb_sources
     "${DUMB_ROOT}/src/core/*.c"
     "${DUMB_ROOT}/src/helpers/*.c"
     "${DUMB_ROOT}/src/it/*.c")

add_library(dumb STATIC ${dumb_sources})
target_include_directories(dumb SYSTEM PUBLIC "${DUMB_ROOT}/include")
# DUMB's own release flags; its warnings are not ours to fix.
target_compile_options(dumb PRIVATE -O2 -ffast-math -fomit-frame-pointer -w)
set_target_properties(dumb PROPERTIES C_STANDARD 90 C_EXTENSIONS ON)
