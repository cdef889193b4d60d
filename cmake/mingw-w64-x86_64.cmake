# Cross-builds for 64-bit Windows with Debian's posix-thread mingw-w64 compilers, against the
# GTK stack that scripts/windows-deps builds (its prefix: CORVANE_WINDOWS_PREFIX, given on
# the command line or in the environment).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CORVANE_HOTE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${CORVANE_HOTE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CORVANE_HOTE}-g++-posix)
set(CMAKE_RC_COMPILER ${CORVANE_HOTE}-windres)

if(NOT CORVANE_WINDOWS_PREFIX)
  set(CORVANE_WINDOWS_PREFIX $ENV{CORVANE_WINDOWS_PREFIX})
endif()
if(NOT CORVANE_WINDOWS_PREFIX)
  message(FATAL_ERROR "CORVANE_WINDOWS_PREFIX: the prefix of scripts/windows-deps")
endif()
# The checks' own builds read this file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CORVANE_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${CORVANE_HOTE} ${CORVANE_WINDOWS_PREFIX})
# The build's own tools (glib-compile-resources) are the build machine's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees the stack's .pc files only, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} ${CORVANE_WINDOWS_PREFIX}/lib/pkgconfig:${CORVANE_WINDOWS_PREFIX}/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
