# intro_flags: what every target of ours compiles and links with, one INTERFACE
# target in place of global flags. The warnings always; the rest as the build's
# options ask (CMakePresets.json sets them):
#   INTRO_SANITIZE        AddressSanitizer and UndefinedBehaviorSanitizer, any finding fatal
#   INTRO_FUZZ            the same with libFuzzer's coverage (clang)
#   INTRO_HARDEN          the hardening Debian builds its packages with
#   INTRO_NO_BUILD_PATHS  file names in the built files relative to the source folder,
#                         so that the same sources give the same bytes anywhere
# A source that compiles third-party code adds -w (and any check it must leave out)
# as a source property, which comes after these.
add_library(intro_flags INTERFACE)
target_compile_options(intro_flags INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wno-missing-field-initializers)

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
    -D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection -fcf-protection)
  target_link_options(intro_flags INTERFACE "LINKER:-z,relro,-z,now")
endif()

if(INTRO_NO_BUILD_PATHS)
  target_compile_options(intro_flags INTERFACE -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)
endif()
