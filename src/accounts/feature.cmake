# Accounts: sign-in, sign-up, passwords and the provisioning of a new account, on the session
# core; the records a new account receives are the layout's (lib/layout/provisioning.h).
add_library(quorin_feature_accounts STATIC
  ${CMAKE_CURRENT_LIST_DIR}/accounts.h
  ${CMAKE_CURRENT_LIST_DIR}/elements.h
  ${CMAKE_CURRENT_LIST_DIR}/accounts.cpp)
target_link_libraries(quorin_feature_accounts PUBLIC quorin_appcore PRIVATE quorin_warnings)

list(APPEND QUORIN_QML_FILES
  accounts/SignInPanel.qml
  accounts/SignUpPanel.qml
  accounts/ResetPasswordPanel.qml
  accounts/ChangePasswordPanel.qml)
list(APPEND QUORIN_QML_LIBS quorin_feature_accounts)
