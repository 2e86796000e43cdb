# The counter rule shared by every counter of the app.
add_library(quorin_counter STATIC ${CMAKE_CURRENT_LIST_DIR}/counter.cpp)
target_link_libraries(quorin_counter PUBLIC quorin_values PRIVATE quorin_warnings)
