#include "layout/provisioning.h"

#include "layout/paths.h"
#include "layout/records.h"

namespace quorin {

UpdateMap provisioningUpdate(const NewAccount& a) {
    UpdateMap m;
    const std::string user = layout::key(layout::user(a.uid));
    auto field = [&](const std::string& base, const char* name, Value v) {
        m.emplace_back(base + name + "/", std::move(v));
    };
    field(user, "email", a.email);
    field(user, "score", 10);
    field(user, "country", "");
    field(user, "phone", "");
    field(user, "exp", 0);
    field(user, "distance", 0);
    field(user, "clicks", 0);
    field(user, "publicClicks", 0);
    field(user, "scripts", 0);
    field(user, "username", a.username);
    field(user, "video", "");
    field(user, "company", "");
    field(user, "title", "");
    field(user, "linkedin", "");
    field(user, "facebook", "");
    field(user, "youtube", "");
    field(user, "vimeo", "");
    field(user, "twitter", "");
    field(user, "public", 1);
    field(user, "description", "");
    field(user, "wins", 0);
    field(user, "likes", 0);
    field(user, "loses", 0);
    field(user, "followers", 0);
    field(user, "joined", a.dateText);
    m.emplace_back(layout::key(layout::following(a.uid, kMakerId)), "Velmora");

    m.emplace_back("/" + layout::avatar(a.uid), a.avatarText);

    appendPlaceholderScript(m, a.uid, "Default");

    const std::string msg = layout::key(layout::message(a.uid, a.messageKey));
    field(msg, "subject", "Welcome to the Quorin!");
    field(msg, "content",
          "Thanks for downloading the Quorin for Maya! \r\nThis is your private inbox, here you "
          "will receive the latest news and important information about tools when they are "
          "available. \r\nFor more information about how to use this Quorin please click the "
          "button above to visit our official website!");
    field(msg, "from", "Velmora");
    field(msg, "read", false);
    field(msg, "deleted", false);
    field(msg, "to", a.uid);
    field(msg, "date", a.dateText);
    field(msg, "senderID", "");
    field(msg, "featuredText", "View more:");
    field(msg, "featuredWebsite", a.productUrl);
    field(msg, "featuredWarrior", "");
    field(msg, "featuredWarriorName", "");
    return m;
}

}  // namespace quorin
