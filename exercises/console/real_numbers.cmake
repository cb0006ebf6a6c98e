# Reading and printing real numbers and the floating-point operations of arithdemo.
target_sources(console PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/real_value.cpp
  ${CMAKE_CURRENT_LIST_DIR}/real_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/two_decimals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/float_arithmetic.cpp
  ${CMAKE_CURRENT_LIST_DIR}/float_error.cpp)
