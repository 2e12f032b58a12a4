# The windows: the start-up check and the fire windows, over the platform layer.
add_library(fire_app STATIC app/startup.cpp platform/number_format.cpp)
target_link_libraries(fire_app PUBLIC fire_core PRIVATE fire_warnings)

# The scripted backend, for tests.
add_library(platform_scripted STATIC platform/scripted/toolkit_scripted.cpp)
target_link_libraries(platform_scripted PUBLIC fire_app PRIVATE fire_warnings)
