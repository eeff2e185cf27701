# Scene tests: the intro's RunFrame and its Parts over the recording build of the
# drawing interface (no window), and pixel tests of whole frames over the real layer.

# raylib.h without GL: drawing calls recorded, fake resources, and the layer's own
# log, random numbers and colours as units, so that no object of the real layer (and
# no second GetRenderStats) comes into a scene test.
add_library(recording_raylib STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/support/recording_layer.cpp
)
target_include_directories(recording_raylib PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/support)
target_link_libraries(recording_raylib PRIVATE intro_flags)
target_link_libraries(recording_raylib PUBLIC raylib::api unit::log unit::random unit::colors m)

intro_test(scene_test
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/scene_clock_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/scene_canvas_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/scene_actors_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/scene_foreground_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/scene_frame_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/include_order_test.cpp
  LIBS intro_scene recording_raylib)

# Whole frames through the real layer and the committed assets, under Xvfb.
intro_test(scene_pixels_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/scene_pixels_test.cpp
  LIBS intro_scene raylib
  TIMEOUT 900)
