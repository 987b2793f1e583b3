# 32-bit Windows.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TRALMO_TRIPLET i686-w64-mingw32)
# .def files name exports undecorated, as x64 has them; here the linker
# joins each to its stdcall symbol (DllCanUnloadNow to _DllCanUnloadNow@0).
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-Wl,--enable-stdcall-fixup")
include(${CMAKE_CURRENT_LIST_DIR}/MingwToolchain.cmake)
