#pragma once
// The element names of the settings screen's lists that SettingsTabs empties.
//
// The names are a contract with the layout: tests and tools find elements by them too.

#include <QString>

namespace quorin::settings_elements {

inline const QString WarriorScrollView = QStringLiteral("WarriorScrollView");
inline const QString top10PlayerScrollView = QStringLiteral("top10PlayerScrollView");
inline const QString MessagesScrollView = QStringLiteral("MessagesScrollView");
inline const QString JobsScrollView = QStringLiteral("JobsScrollView");

}  // namespace quorin::settings_elements
