# The studio (web/studio/): its WebAssembly kit is built by web/build with the
# browser version and checked against the desktop kit by tests/e2e/studio/run,
# which reports "skipped" where Emscripten or Node.js is not installed.
if(with_tests AND NOT SANITIZE)
  add_test(NAME studio_kit COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/studio/run ${CMAKE_BINARY_DIR})
  set_tests_properties(studio_kit PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 1500 RESOURCE_LOCK web_build ${TEST_PROPERTIES})
endif()
