# Process tests of the real intro binary, and the helpers that drive it.

# process.cpp (in test_support) talks to the X server: window search, pixel grabs
# through a Composite redirect, close requests, WM_STATE.
target_link_libraries(test_support PRIVATE PkgConfig::X11 PkgConfig::XCOMPOSITE)

intro_test(core_process_test SOURCES core_process_test.cpp LIBS PkgConfig::GIF TIMEOUT 900)
add_dependencies(core_process_test intro)

# The requests to end from outside (signals) in forked processes.
intro_test(core_end_request_test SOURCES core_end_request_test.cpp
  LIBS unit::end_request unit::atomic_file TIMEOUT 60)
