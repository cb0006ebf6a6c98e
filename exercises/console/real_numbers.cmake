target_sources(console PRIVATE ${CMAKE_CURRENT_LIST_DIR}/two_decimals.cpp)
