# Our own code: all warnings, and each one an error.
add_library(tralmo_warnings INTERFACE)
target_compile_options(tralmo_warnings INTERFACE -Wall -Wextra -Werror)
# Windows headers: Unicode off is our choice (DUMB speaks ANSI paths);
# WIN32_LEAN_AND_MEAN keeps winsock and friends out.
target_compile_definitions(tralmo_warnings INTERFACE WIN32_LEAN_AND_MEAN NOMINMAX
                           _WIN32_WINNT=0x0601 WINVER=0x0601)
