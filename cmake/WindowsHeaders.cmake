# How our Windows code includes the Windows headers: Unicode off is our choice
# (DUMB speaks ANSI paths); WIN32_LEAN_AND_MEAN keeps winsock and friends out;
# NOMINMAX keeps std::min and std::max usable; Windows 7 is the oldest target.
add_library(tralmo_windows_headers INTERFACE)
target_compile_definitions(tralmo_windows_headers INTERFACE WIN32_LEAN_AND_MEAN NOMINMAX
                           _WIN32_WINNT=0x0601 WINVER=0x0601)
