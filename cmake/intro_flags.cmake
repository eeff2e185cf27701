# intro_flags: what every target of ours compiles and links with, one INTERFACE
# target in place of global flags. The warnings always; the Windows build's own; the
# rest as the build's options ask (CMakePresets.json sets them):
#   INTRO_SANITIZE        AddressSanitizer and UndefinedBehaviorSanitizer, any finding fatal
#   INTRO_FUZZ            the same with libFuzzer's coverage (clang)
#   INTRO_HARDEN          the hardening Debian builds its packages with
#   INTRO_NO_BUILD_PATHS  file names in the built files relative to the source folder,
#                         so that the same sources give the same bytes anywhere
# A source that compiles third-party code adds -w (and any check it must leave out)
# as a source property, which comes after these. Including this file also makes the
# configuration stop, at its end, for any target that does not link intro_flags.
add_library(intro_flags INTERFACE)
target_compile_options(intro_flags INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wno-missing-field-initializers)

# Windows (mingw-w64): M_PI under strict C++, and access() that takes X_OK as POSIX
# does; static programs that need no DLL beside Windows' own, with no link time in
# the header, so that the same sources give the same program.
if(WIN32)
  target_compile_definitions(intro_flags INTERFACE _USE_MATH_DEFINES __USE_MINGW_ACCESS)
  target_link_options(intro_flags INTERFACE -static -static-libgcc -static-libstdc++
    -Wl,--no-insert-timestamp $<$<CONFIG:Release>:-s>)
endif()

if(INTRO_SANITIZE OR INTRO_FUZZ)
  set(sanitizers address,undefined)
  if(INTRO_FUZZ)
    set(sanitizers fuzzer,address,undefined)
  endif()
  target_compile_options(intro_flags INTERFACE
    -fsanitize=${sanitizers} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(intro_flags INTERFACE -fsanitize=${sanitizers})
endif()

if(INTRO_HARDEN)
  target_compile_options(intro_flags INTERFACE
    -D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection)
  # Control-flow protection is each processor's own: CET on x86-64, pointer
  # authentication and branch targets on arm64.
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    target_compile_options(intro_flags INTERFACE -mbranch-protection=standard)
  else()
    target_compile_options(intro_flags INTERFACE -fcf-protection)
  endif()
  target_link_options(intro_flags INTERFACE "LINKER:-z,relro,-z,now")
endif()

if(INTRO_NO_BUILD_PATHS)
  target_compile_options(intro_flags INTERFACE -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)
endif()

# Every target of ours that compiles or links must link intro_flags, since the
# sanitizer, hardening and Windows flags reach a target only through it. The check
# walks every folder once the top one is done, so that no kind of build leaves it
# out, however early it returns.
function(intro_check_flags_linked dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      get_target_property(links ${target} LINK_LIBRARIES)
      if(NOT "intro_flags" IN_LIST links)
        message(FATAL_ERROR "${target} does not link intro_flags, which carries the build's flags")
      endif()
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    intro_check_flags_linked(${subdir})
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL intro_check_flags_linked ${CMAKE_SOURCE_DIR})
