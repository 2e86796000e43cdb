#pragma once
// The inbox's rows and rules, without any screen: the rows of the inbox query's answer, the
// unread count, which change of an inbox brings a message, and what a message's featured
// button does. Plain C++; callable from any thread.

#include <string>
#include <vector>

#include "client/database.h"
#include "tree/snapshot.h"

namespace quorin {

namespace inbox {

inline constexpr int kInboxRows = 20;  // rows listed, unread first
inline constexpr int kCounted = 20;    // the most recent messages the badges count

// One message as the inbox shows it. `complete` says whether the record has every field the
// panel shows; a row without one does not open.
struct Message {
    std::string id, subject, content, from, date;
    std::string featuredText, featuredWarrior, featuredWebsite, featuredWarriorName, newTool;
    bool read = false;
    bool complete = false;
};

// The rows from the inbox query's answer: unread first, then the newest first by the time
// each message's push key carries (the date text is written in the sender's language, so it
// orders nothing); keys that carry no time come last, in key order.
std::vector<Message> messagesOf(const std::vector<Snapshot>& answer);
// How many of the counted messages are unread.
int unreadOf(const std::vector<Snapshot>& counted);
// Whether a change of an inbox brings a new message (its record or its subject), rather
// than a read flag or a removal.
bool bringsMessage(const ChangeEvent& e);

// What the panel's featured button does for a message's featured text.
enum class Featured { None, Player, Website, Tool };
Featured featuredOf(const std::string& featuredText);

}  // namespace inbox

}  // namespace quorin
