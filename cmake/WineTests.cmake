# Test programs are Windows executables that CTest runs through Wine, in a
# prefix of this build tree's own (scripts/test.sh creates it and keeps one
# wineserver alive for the run): 32-bit Windows for x86, 64-bit for x64.
set(TRALMO_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix")
if(TRALMO_ARCH STREQUAL x64)
    set(TRALMO_WINEARCH win64)
else()
    set(TRALMO_WINEARCH win32)
endif()
# tralmo_wine_runner(FOLDER SCRIPT): SCRIPT runs a Windows program in the
# prefix FOLDER/wineprefix, of this tree's kind of Windows.
function(tralmo_wine_runner folder script)
    set(TRALMO_WINE_FOLDER "${folder}")
    configure_file("${PROJECT_SOURCE_DIR}/cmake/WineRun.sh.in" "${script}"
                   @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                   WORLD_READ WORLD_EXECUTE)
endfunction()
tralmo_wine_runner("${CMAKE_BINARY_DIR}" "${CMAKE_BINARY_DIR}/wine-run.sh")
# CTest's test programs go through a wrapper of that runner that tells Wine's
# own crashes from the program's (see the script).
set(TRALMO_WINE_RUNNER "${CMAKE_BINARY_DIR}/wine-run.sh")
configure_file("${PROJECT_SOURCE_DIR}/cmake/WineTestRun.sh.in" "${CMAKE_BINARY_DIR}/wine-test.sh"
               @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
               WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_BINARY_DIR}/wine-test.sh")

# Wine's own services (services.exe, rpcss, ...) and its desktop process
# (explorer.exe /desktop) outlive the program that starts them while a
# persistent wineserver runs. Started by a test, they would inherit its
# output pipes and keep CTest waiting for it until the run ends; started
# here, they hold only /dev/null. The services start with the first program,
# the desktop with the first window: rundll32 without arguments makes its
# window and exits.
add_test(NAME wine_services_started
         COMMAND sh -c "\"$0\" rundll32.exe </dev/null >/dev/null 2>&1" "${CMAKE_BINARY_DIR}/wine-run.sh")
set_tests_properties(wine_services_started PROPERTIES FIXTURES_SETUP wine_services)

# tralmo_add_test(name SOURCES ... [LIBRARIES ...] [LOCK resource] [TIMEOUT s] [DISPLAY])
# One CTest entry per program: each Wine start costs time. DISPLAY: the
# program makes windows, which Wine draws only on a display; it runs under
# an X server of its own (Xvfb, on a free display number).
function(tralmo_add_test name)
    cmake_parse_arguments(ARG "DISPLAY" "TIMEOUT" "SOURCES;LIBRARIES;LOCK" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gtest_main tralmo_warnings tralmo_windows_headers)
    if(ARG_DISPLAY)
        find_program(TRALMO_XVFB_RUN xvfb-run REQUIRED)
        add_test(NAME ${name} COMMAND env TRALMO_KEEP_DISPLAY=1 ${TRALMO_XVFB_RUN} -a -s "-screen 0 1024x768x24"
                                      ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${name}> --gtest_color=no)
    else()
        add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} FIXTURES_REQUIRED wine_services)
    # xvfb-run -a takes the first display number without a lock file, so two
    # display tests started at once may both take it: one at a time.
    if(ARG_DISPLAY)
        list(APPEND ARG_LOCK x_display)
    endif()
    if(ARG_LOCK)
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${ARG_LOCK}")
    endif()
    set_property(GLOBAL APPEND PROPERTY TRALMO_BINARIES ${name})
endfunction()
