# The browser version (web/): its key translation is plain C++ and is tested
# natively in test_web; the whole of it is built with Emscripten and played in
# headless Chromium by tests/e2e/browser/run, which reports "skipped" where
# either is not installed. The sanitizer build leaves it out: nothing of it
# runs natively.
if(TARGET test_web)
  target_sources(test_web PRIVATE ${CMAKE_SOURCE_DIR}/src/platform/web/web_keys.cpp)
endif()

if(with_tests AND NOT SANITIZE)
  # The demo's game file that the page is handed is made by the test.
  add_executable(write-game-file ${CMAKE_SOURCE_DIR}/tests/e2e/browser/write_game_file.cpp)
  target_link_libraries(write-game-file PRIVATE veldrask_package)
  add_test(NAME web_browser COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/browser/run ${CMAKE_BINARY_DIR})
  # Both web tests build into the same BUILD/web-obj: one at a time.
  # The longest test, building the page first: started before the others.
  set_tests_properties(web_browser PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 1500 RESOURCE_LOCK web_build COST 100
    ${TEST_PROPERTIES})
  # The demo released by the kit: its one-file page from file:// and its web
  # zip, each played in Chromium.
  add_test(NAME release_browser COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/browser/run-release ${CMAKE_BINARY_DIR})
  set_tests_properties(release_browser PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900 RESOURCE_LOCK web_build
    ${TEST_PROPERTIES})
endif()
