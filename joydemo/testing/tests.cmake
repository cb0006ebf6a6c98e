# In-memory tests of joydemo's program logic: the facilities over fake devices (a manual
# clock, a scripted joystick and keyboard, a recording speaker and display), whole screens
# compared with expected pictures.
if(BUILD_TESTING)
  add_library(joydemo_fakes STATIC
    ${CMAKE_CURRENT_LIST_DIR}/cp437_text.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fake_machine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/joystick_scripts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/manual_clock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screen_picture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scripted_joystick.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scripted_keyboard.cpp)
  target_include_directories(joydemo_fakes PUBLIC ${CMAKE_CURRENT_LIST_DIR}
                                                  ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(joydemo_fakes PUBLIC joydemo_core cp437 GTest::gtest
                                      PRIVATE suite_warnings)

  add_executable(joydemo_calibration_test ${CMAKE_CURRENT_LIST_DIR}/calibration_test.cpp)
  target_link_libraries(joydemo_calibration_test
                        PRIVATE joydemo_fakes suite_warnings GTest::gtest_main)
  gtest_discover_tests(joydemo_calibration_test TEST_PREFIX joydemo.calibration.)

  add_executable(joydemo_figure_loop_test ${CMAKE_CURRENT_LIST_DIR}/figure_loop_test.cpp)
  target_link_libraries(joydemo_figure_loop_test
                        PRIVATE joydemo_fakes suite_warnings GTest::gtest_main)
  gtest_discover_tests(joydemo_figure_loop_test TEST_PREFIX joydemo.figure_loop.)
endif()
