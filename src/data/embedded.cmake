# The Database over the in-process tree store: the app's embedded backend. Included from this
# folder's CMakeLists.txt.
add_library(quorin_embedded STATIC ${CMAKE_CURRENT_LIST_DIR}/embeddeddatabase.cpp)
target_link_libraries(quorin_embedded PUBLIC quorin_values quorin_treestore Threads::Threads PRIVATE quorin_warnings)
