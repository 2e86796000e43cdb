# The embedded backend's Auth: the account store run in-process, with its mail written to
# the outbox under the data folder. Included from this folder's CMakeLists.txt.
add_library(quorin_embedded_auth STATIC ${CMAKE_CURRENT_LIST_DIR}/embeddedauth.cpp)
target_include_directories(quorin_embedded_auth PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(quorin_embedded_auth PUBLIC quorin_accounts Threads::Threads PRIVATE quorin_warnings)
