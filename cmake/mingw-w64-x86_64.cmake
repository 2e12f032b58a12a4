# Cross-building the Windows program with Debian's mingw-w64 toolchain.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
# The program takes the compilers' Windows thread model (no threading
# library to carry); FIRE_MINGW_THREADS=posix takes the POSIX one, whose
# standard library has std::mutex, for the contract's test host (GoogleTest).
set(FIRE_MINGW_THREADS win32 CACHE STRING "mingw-w64's thread model: win32 (the program) or posix (GoogleTest)")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FIRE_MINGW_THREADS)
if(FIRE_MINGW_THREADS STREQUAL posix)
  set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
  set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
else()
  set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc)
  set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++)
endif()
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
