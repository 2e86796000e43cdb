/*
 * Builds the first content of an account as one ordered list of path and value pairs. The user
 * record comes first, then the avatar, the placeholder script and the welcome message; their paths
 * all derive from the same uid, and the other inputs are the texts in the NewAccount. Nothing is
 * sent or checked here: the caller supplies a ready messageKey and performs the write.
 */
#include "layout/provisioning.h"

#include "layout/community.h"
#include "layout/paths.h"
#include "layout/records.h"

namespace quorin {

UpdateMap provisioningUpdate(const NewAccount& a) {
    UpdateMap m;
    // Must end in "/", since appendField puts the field name straight after it: "/users/u1/" and
    // "email" give "/users/u1/email/".
    const std::string user = layout::key(layout::user(a.uid));
    appendField(m, user, "email", a.email);
    appendField(m, user, "score", 10);
    appendField(m, user, "country", "");
    appendField(m, user, "phone", "");
    appendField(m, user, "exp", 0);
    appendField(m, user, "distance", 0);
    appendField(m, user, "clicks", 0);
    appendField(m, user, "publicClicks", 0);
    appendField(m, user, "scripts", 0);
    appendUsername(m, user, a.username);
    appendField(m, user, "video", "");
    appendField(m, user, "company", "");
    appendField(m, user, "title", "");
    appendField(m, user, "linkedin", "");
    appendField(m, user, "facebook", "");
    appendField(m, user, "youtube", "");
    appendField(m, user, "vimeo", "");
    appendField(m, user, "twitter", "");
    // A number, while the message's read and deleted flags below are booleans; compareValues ranks
    // the two kinds apart, so they never compare equal.
    appendField(m, user, "public", 1);
    appendField(m, user, "description", "");
    appendField(m, user, "wins", 0);
    appendField(m, user, "likes", 0);
    appendField(m, user, "loses", 0);
    appendField(m, user, "followers", 0);
    appendField(m, user, "joined", a.dateText);
    m.emplace_back(layout::key(layout::following(a.uid, kMakerId)), "Velmora");

    // This key has no closing slash, unlike those made by layout::key; Path::parse drops empty
    // pieces, so both forms name the same node.
    m.emplace_back("/" + layout::avatar(a.uid), a.avatarText);

    appendPlaceholderScript(m, a.uid, "Default");

    const std::string msg = layout::key(layout::message(a.uid, a.messageKey));
    appendField(m, msg, "subject", "Welcome to the Quorin!");
    appendField(
        m, msg, "content",
        "Thanks for downloading the Quorin for Maya! \r\nThis is your private inbox, here you "
        "will receive the latest news and important information about tools when they are "
        "available. \r\nFor more information about how to use this Quorin please click the "
        "button above to visit our official website!");
    appendField(m, msg, "from", "Velmora");
    appendField(m, msg, "read", false);
    appendField(m, msg, "deleted", false);
    appendField(m, msg, "to", a.uid);
    appendField(m, msg, "date", a.dateText);
    appendField(m, msg, "senderID", "");
    appendField(m, msg, "featuredText", "View more:");
    appendField(m, msg, "featuredWebsite", a.productUrl);
    appendField(m, msg, "featuredWarrior", "");
    appendField(m, msg, "featuredWarriorName", "");
    return m;
}

}  // namespace quorin
