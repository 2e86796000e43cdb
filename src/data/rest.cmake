# The REST client: Database and Auth over HTTP (quorin-server's dialect), for the app and
# the tools. Included from this folder's CMakeLists.txt.
add_library(quorin_rest STATIC
  ${CMAKE_CURRENT_LIST_DIR}/resttransport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/restdatabase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/restauth.cpp)
target_link_libraries(quorin_rest PUBLIC quorin_values Threads::Threads PRIVATE PkgConfig::HTTPLIB quorin_warnings)
