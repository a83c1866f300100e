# Cross-compiling for 64-bit Windows with mingw-w64's -posix compilers (their C++ library has
# std::thread and std::mutex), linking everything statically so a program imports only system
# DLLs. VIGIL_WINDOWS_DEPS names the folder of the cross-built libraries (scripts/windows).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(triple x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_AR ${triple}-ar)
set(CMAKE_RANLIB ${triple}-ranlib)

# msvcrt's own printf does not know %zu and friends: mingw-w64's conforming one takes over.
set(CMAKE_C_FLAGS_INIT "-D__USE_MINGW_ANSI_STDIO=1")
set(CMAKE_CXX_FLAGS_INIT "-D__USE_MINGW_ANSI_STDIO=1")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

if(DEFINED ENV{VIGIL_WINDOWS_DEPS})
  set(VIGIL_WINDOWS_DEPS $ENV{VIGIL_WINDOWS_DEPS})
endif()
# The cross-built libraries first, then the compiler's own folder.
set(CMAKE_FIND_ROOT_PATH ${VIGIL_WINDOWS_DEPS} /usr/${triple})
if(VIGIL_WINDOWS_DEPS)
  # pkg-config sees only the Windows libraries' .pc files.
  set(ENV{PKG_CONFIG_LIBDIR} ${VIGIL_WINDOWS_DEPS}/lib/pkgconfig:${VIGIL_WINDOWS_DEPS}/share/pkgconfig)
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
  set(ENV{PKG_CONFIG_PATH} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs run through Wine when CTest runs them (and when gtest lists their tests).
find_program(VIGIL_WINE wine)
if(VIGIL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VIGIL_WINE})
endif()
