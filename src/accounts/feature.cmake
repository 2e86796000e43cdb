# Accounts: sign-in, sign-up, passwords, the provisioning of a new account and the editing of
# one's own profile. The rules of the forms that need no screen are a library of their own;
# the controllers are types of the QML module; the records a new account receives are the
# layout's (lib/layout/provisioning.h).
add_library(quorin_feature_accounts STATIC
  ${CMAKE_CURRENT_LIST_DIR}/accountrules.h
  ${CMAKE_CURRENT_LIST_DIR}/accountrules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/profilerules.h
  ${CMAKE_CURRENT_LIST_DIR}/profilerules.cpp)
target_include_directories(quorin_feature_accounts PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(quorin_feature_accounts PUBLIC quorin_tree quorin_layout Qt6::Core PRIVATE quorin_warnings)

list(APPEND QUORIN_QML_FILES
  accounts/SignInPanel.qml
  accounts/SignUpPanel.qml
  accounts/ResetPasswordPanel.qml
  accounts/ChangePasswordPanel.qml)
list(APPEND QUORIN_QML_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/accounts.h
  ${CMAKE_CURRENT_LIST_DIR}/accounts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/profileeditor.h
  ${CMAKE_CURRENT_LIST_DIR}/profileeditor.cpp)
list(APPEND QUORIN_QML_LIBS quorin_feature_accounts)
