# The demo tune that scripts/play.sh plays when given no file: written at build
# time by tralmo_make_demo, a program for the build machine itself, built from
# this folder as a native project of its own with the module writer.
include(ExternalProject)
find_program(TRALMO_HOST_CXX NAMES c++ g++ clang++ REQUIRED)
set(TRALMO_DEMO_MODULE ${CMAKE_BINARY_DIR}/demo/tralmo-demo.it)
set(demo_writer_dir ${CMAKE_BINARY_DIR}/module_writer/demo_tune)
set(make_demo_host ${demo_writer_dir}/tralmo_make_demo)
# Always built (a no-op when nothing changed): its sources are not this
# project's to track.
ExternalProject_Add(tralmo_demo_writer
    SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}
    BINARY_DIR ${demo_writer_dir}
    CMAKE_ARGS -DCMAKE_CXX_COMPILER=${TRALMO_HOST_CXX} -DCMAKE_BUILD_TYPE=Release
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${make_demo_host})
add_custom_command(
    OUTPUT ${TRALMO_DEMO_MODULE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/demo
    COMMAND ${make_demo_host} ${TRALMO_DEMO_MODULE}
    DEPENDS tralmo_demo_writer ${make_demo_host}
    COMMENT "Writing the demo tune"
    VERBATIM)
add_custom_target(tralmo_demo ALL DEPENDS ${TRALMO_DEMO_MODULE})
