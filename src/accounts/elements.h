#pragma once
// The element names that the accounts feature (and the facade's sign-in step) finds: the
// sign-in, sign-up and password panels and the main window's account panels.
//
// The names are a contract with the layout: tests and tools find elements by them too.

#include <QString>

namespace quorin::accounts_elements {

// The main window.
inline const QString PanelLoading = QStringLiteral("PanelLoading");
inline const QString PanelSigned = QStringLiteral("PanelSigned");
inline const QString PanelPhoneSignIn = QStringLiteral("PanelPhoneSignIn");

// The account panels.
inline const QString PanelSignIn = QStringLiteral("PanelSignIn");
inline const QString PanelSignUp = QStringLiteral("PanelSignUp");
inline const QString PanelResetPassword = QStringLiteral("PanelResetPassword");
inline const QString PanelChangePassword = QStringLiteral("PanelChangePassword");
inline const QString toggleRememberMe = QStringLiteral("toggleRememberMe");

// The account panels' fields.
inline const QString txtSignInEmail = QStringLiteral("txtSignInEmail");
inline const QString ipfSignInPwd = QStringLiteral("ipfSignInPwd");
inline const QString txtSignUpEmail = QStringLiteral("txtSignUpEmail");
inline const QString ipfSignUpPwd = QStringLiteral("ipfSignUpPwd");
inline const QString txtSignUpUsername = QStringLiteral("txtSignUpUsername");
inline const QString ipfResetPassword = QStringLiteral("ipfResetPassword");
inline const QString ipfCurrentPassword = QStringLiteral("ipfCurrentPassword");
inline const QString txtChangePasswordError = QStringLiteral("txtChangePasswordError");
inline const QString ipfNewPassword = QStringLiteral("ipfNewPassword");
inline const QString ipfConfirmPassword = QStringLiteral("ipfConfirmPassword");

}  // namespace quorin::accounts_elements
