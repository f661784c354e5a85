# Cross-compiles the toolkit for 64-bit Windows with Debian's mingw-w64 (POSIX
# thread model) and runs the test programs under Wine:
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(HVX_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${HVX_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${HVX_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${HVX_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${HVX_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest and test discovery start every test program through Wine.
find_program(HVX_WINE_PROGRAM NAMES wine64 wine)
if(HVX_WINE_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${HVX_WINE_PROGRAM})
endif()
