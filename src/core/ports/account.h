#pragma once
// The signed-in session as other features may end it, provided by the accounts feature (the
// community's account deletion signs out once the account is gone). Interface thread only.

namespace quorin::ports {

class AccountSession {
public:
    virtual ~AccountSession() = default;
    virtual void signOut() = 0;
};

}  // namespace quorin::ports
