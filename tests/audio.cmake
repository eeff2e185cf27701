# Sound: decoding, rate conversion, playback on the null output, and process tests
# through a small probe program.
add_library(audio_fixtures STATIC ${CMAKE_CURRENT_SOURCE_DIR}/audio_fixtures.cpp)
target_include_directories(audio_fixtures PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(audio_fixtures PRIVATE intro_flags)
target_link_libraries(audio_fixtures PUBLIC test_support PkgConfig::VORBISFILE PkgConfig::VORBISENC)

add_executable(audio_probe ${CMAKE_CURRENT_SOURCE_DIR}/audio_probe.cpp)
target_link_libraries(audio_probe PRIVATE intro_flags)
target_link_libraries(audio_probe PRIVATE raylib)

intro_test(audio_test
  SOURCES audio_load_test.cpp audio_playback_test.cpp audio_resample_test.cpp
  LIBS raylib unit::ogg_decode unit::resample audio_fixtures)

intro_test(audio_process_test
  SOURCES audio_process_test.cpp
  LIBS raylib unit::ogg_decode audio_fixtures)
target_compile_definitions(audio_process_test PRIVATE AUDIO_PROBE_PATH="$<TARGET_FILE:audio_probe>")
add_dependencies(audio_process_test audio_probe)

# The scripts' one rule for "is there a sound device?" (scripts/sound-device.sh).
intro_test(audio_device_rule_test SOURCES audio_device_rule_test.cpp TIMEOUT 120)

# The real intro's sound as desktops treat it: minimised under openbox, and its sound
# server (a PulseAudio and a PipeWire of the test's own) killed, started again, its
# outputs changed.
intro_test(audio_intro_test SOURCES audio_intro_test.cpp
  LIBS unit::ogg_decode audio_fixtures TIMEOUT 900)
add_dependencies(audio_intro_test intro)
