# The names every shipped file carries in its version resource, the DLLs'
# and the installer's alike.
set(TRALMO_COMPANY_NAME "Corvane")
set(TRALMO_PRODUCT_NAME "Tralmo Source Filter")
# The licence's own copyright line, "Copyright (C) <years> <holder>" (a
# change to LICENSE configures again: the installer's licences depend on it).
file(STRINGS "${PROJECT_SOURCE_DIR}/LICENSE" TRALMO_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)

# tralmo_version_resource(TARGET DESCRIPTION text): gives the DLL or program
# TARGET the project's version resource.
function(tralmo_version_resource target)
    cmake_parse_arguments(ARG "" "DESCRIPTION" "" ${ARGN})
    set(TRALMO_FILE_DESCRIPTION "${ARG_DESCRIPTION}")
    set(TRALMO_INTERNAL_NAME "${target}")
    get_target_property(type ${target} TYPE)
    if(type STREQUAL EXECUTABLE)
        set(TRALMO_FILE_TYPE VFT_APP)
        set(TRALMO_ORIGINAL_FILENAME "${target}.exe")
    else()
        set(TRALMO_FILE_TYPE VFT_DLL)
        set(TRALMO_ORIGINAL_FILENAME "${target}.dll")
    endif()
    set(resource "${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc")
    configure_file("${PROJECT_SOURCE_DIR}/cmake/version.rc.in" "${resource}" @ONLY)
    target_sources(${target} PRIVATE "${resource}")
endfunction()

# tralmo_com_server(TARGET DESCRIPTION text): makes the SHARED library TARGET
# one of the COM servers we ship: named TARGET.dll, with the project's
# version resource, in the import check, and installed and registered by the
# installer on both architectures. A new DLL needs only this call.
function(tralmo_com_server target)
    cmake_parse_arguments(ARG "" "DESCRIPTION" "" ${ARGN})
    tralmo_version_resource(${target} DESCRIPTION "${ARG_DESCRIPTION}")
    set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${target})
    set_property(GLOBAL APPEND PROPERTY TRALMO_BINARIES ${target})
    set_property(GLOBAL APPEND PROPERTY TRALMO_COM_SERVERS ${target})
endfunction()
