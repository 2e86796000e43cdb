#pragma once
// The forms of an e-mail address that the account store keeps. One mailbox can be spelled
// many ways (a composed or decomposed accent, full-width letters, a domain as Unicode or as
// its xn-- A-labels, letters in either case); a new account stores one form of it, and all
// spellings meet under one match key, so that one mailbox gets one account.
//
// Pure functions, safe from any thread.

#include <optional>
#include <string>

namespace quorin {

// The canonical form under which an address is unique in the store: surrounding white space
// removed, ASCII letters in lower case. nullopt when it is no plausible address
// (INVALID_EMAIL). Accounts made before addresses were normalised are found by it, exactly as
// they were spelled.
std::optional<std::string> canonicalEmail(const std::string& email);

// The form a new account stores: surrounding white space removed, valid UTF-8, the local
// part in Unicode NFC, a domain that is not plain ASCII as its A-labels (IDNA 2008 with the
// UTS 46 mapping). nullopt (INVALID_EMAIL) for what canonicalEmail refuses, for text that is
// not UTF-8, and for format characters (zero-width spaces and joiners, direction marks, ...),
// controls, other spaces and unassigned code points, which make two spellings of one address
// look alike.
std::optional<std::string> normalisedEmail(const std::string& email);

// Where the spellings of one mailbox meet: the normalised form with its local part in
// NFKC_Casefold (full-width letters and letter case folded) and its domain in lower case.
// nullopt when normalisedEmail refuses the address.
std::optional<std::string> emailMatchKey(const std::string& email);

}  // namespace quorin
