/*
 * Copies the account service's user into the session, or an empty one when no service is bound.
 */
#include "src/core/appcontext.h"

namespace quorin {

std::optional<User> AppContext::currentUser() {
    std::optional<User> u = m_auth ? m_auth->currentUser() : std::nullopt;
    m_session->setUser(u);
    return u;
}

}  // namespace quorin
