#pragma once
// The element names that the community finds: its settings tabs, panels and row templates.
// The players' names and the messages' names each have a block of their own.
//
// The names are a contract with the layout: tests and tools find elements by them too.

#include <QString>

namespace quorin::community_elements {

// Leaderboards, profiles, following and likes.

// The inbox, announcements and the jobs board.

} // namespace quorin::community_elements
