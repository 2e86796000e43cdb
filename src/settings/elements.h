#pragma once
// The element names that the tutorials and the settings component find: the basic tutorial (a
// template), the sign-up panel's terms, and the lists the settings tabs fill.
//
// The names are a contract with the layout: tests and tools find elements by them too.

#include <QString>

namespace quorin::settings_elements {

// The basic tutorial.
inline const QString TutorialPanel = QStringLiteral("TutorialPanel");
inline const QString TutorialImage = QStringLiteral("TutorialImage");

// The sign-up panel's terms.
inline const QString terms = QStringLiteral("terms");
inline const QString signUpButton = QStringLiteral("signUpButton");

}  // namespace quorin::settings_elements
