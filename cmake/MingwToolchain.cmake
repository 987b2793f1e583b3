# What both Windows toolchain files share: MinGW-w64's posix thread model
# compilers for TRALMO_TRIPLET, and a static runtime.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${TRALMO_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TRALMO_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TRALMO_TRIPLET}-windres)
set(CMAKE_OBJDUMP ${TRALMO_TRIPLET}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${TRALMO_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# No MinGW runtime DLL may be needed at run time: libgcc, libstdc++ and
# winpthread are linked into every binary.
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -static")
string(APPEND CMAKE_SHARED_LINKER_FLAGS_INIT " -static")
string(APPEND CMAKE_MODULE_LINKER_FLAGS_INIT " -static")
