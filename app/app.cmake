# The windows: the start-up check and the fire windows, over the platform layer.
add_library(fire_app STATIC app/startup.cpp platform/number_format.cpp)
target_link_libraries(fire_app PUBLIC fire_core PRIVATE fire_warnings)

# The scripted backend, for tests.
add_library(platform_scripted STATIC platform/scripted/toolkit_scripted.cpp)
target_link_libraries(platform_scripted PUBLIC fire_app PRIVATE fire_warnings)

if(WIN32)
  # The program on the Windows API: one self-contained fire.exe.
  add_library(platform_win32 STATIC platform/win32/toolkit_win32.cpp)
  target_link_libraries(platform_win32 PUBLIC fire_app PRIVATE fire_warnings)
  add_executable(fire WIN32 app/main.cpp)
  target_link_libraries(fire PRIVATE platform_win32 fire_warnings)
  target_link_options(fire PRIVATE -static -static-libgcc -static-libstdc++)
  return()
endif()

# The program on FLTK and Xlib.
# Only FLTK's base library and headers: Debian's FLTK CMake package also
# imports fluid and the OpenGL library, neither of which this program uses,
# and fails when they are not installed.
find_path(FLTK_INCLUDE_DIR FL/Fl.H REQUIRED)
find_library(FLTK_BASE_LIBRARY NAMES fltk REQUIRED)
find_package(X11 REQUIRED)
add_library(platform_fltk STATIC platform/fltk/toolkit_fltk.cpp platform/fltk/x11_picture.cpp)
target_include_directories(platform_fltk PRIVATE ${FLTK_INCLUDE_DIR})
target_link_libraries(platform_fltk PUBLIC fire_app ${FLTK_BASE_LIBRARY} X11::X11 X11::Xext X11::Xft PRIVATE fire_warnings)

add_executable(fire app/main.cpp)
target_link_libraries(fire PRIVATE platform_fltk fire_warnings)
