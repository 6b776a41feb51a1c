# The studio (web/studio/): built with the browser version by
# web/studio/build, its WebAssembly kit checked against the desktop kit and
# its page driven in Chromium by tests/e2e/studio/run, which reports
# "skipped" where Emscripten, Node.js or npm is not installed.
if(with_tests AND NOT SANITIZE)
  add_test(NAME studio COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/studio/run ${CMAKE_BINARY_DIR})
  set_tests_properties(studio PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 1500 RESOURCE_LOCK web_build COST 20 ${TEST_PROPERTIES})
endif()
