#pragma once
// Every path of the database layout, built in one place. A path is the node's keys joined by
// "/" with no leading or closing slash ("users/<uid>/score"), which every Database call takes;
// key() turns one into the form the multi-path updates write ("/users/<uid>/score/"). Ids,
// category and script names are taken as they are: callers check names before they write.
// Pure functions, callable from any thread.
//
//   users/<uid>/<field>                 the user record; following/<uid> the players followed
//   likes/<liker>/<liked>               true: who liked whom, once per pair
//   avatars/<uid>                       the appearance text
//   scripts/<uid>/<half>/<cat>/<name>   the library in four halves (Half below)
//   defaultScripts/<small|large>Data/<cat>/<name>    the shared default set
//   primeset/<small|large>Data/<name>   the maker's set
//   messages/<uid>/<key>                the inbox
//   jobs/<key>                          the jobs board
//   general/<counter>                   the general counters
//   duels/<uid>/open                    the player's duel in progress (the server's alone)
//   duels/<uid>/pairs/<other>/<ms>      true: when a duel of the two was scored

#include <string>
#include <string_view>

namespace quorin::layout {

// The four halves of a library: small records describe, large ones hold the command text;
// Data for the user's own scripts, Default for the copy of the shared default set.
enum class Half { SmallData, LargeData, SmallDefault, LargeDefault };
std::string_view halfName(Half half);
// The half of the same kind (Data or Default) that holds the other record.
Half largeOf(Half half);

// The update key of a path: "/" + path + "/".
std::string key(std::string_view path);

// "users": every user record.
std::string users();
std::string user(std::string_view uid);
std::string userField(std::string_view uid, std::string_view field);
std::string following(std::string_view uid, std::string_view followed);

// "likes/<liker>/<liked>": the record of one like, written with the liked player's likes and
// score; "likes/<liker>" every player `liker` has liked.
std::string like(std::string_view liker, std::string_view liked);
std::string likesGiven(std::string_view liker);

std::string avatar(std::string_view uid);

std::string library(std::string_view uid);
std::string half(std::string_view uid, Half half);
std::string category(std::string_view uid, Half half, std::string_view category);
std::string script(std::string_view uid, Half half, std::string_view category,
                   std::string_view name);
std::string scriptField(std::string_view uid, Half half, std::string_view category,
                        std::string_view name, std::string_view field);

// The shared default set: its small half ("defaultScripts/smallData") or its large one.
std::string defaultSet(bool large);
std::string defaultScript(bool large, std::string_view category, std::string_view name);

// The maker's set.
std::string primeset(bool large);
std::string primesetScript(bool large, std::string_view name);
std::string primesetField(std::string_view name, std::string_view field);

std::string inbox(std::string_view uid);
std::string message(std::string_view uid, std::string_view key);

std::string jobs();
std::string job(std::string_view key);

std::string general(std::string_view counter);

// "duels/<uid>": what the server keeps of a player's duels; clients neither read nor write it.
std::string duels(std::string_view uid);
// "duels/<uid>/open": the duel the player started last (its id, seed and counters).
std::string openDuel(std::string_view uid);
// "duels/<uid>/pairs/<other>": the times of the scored duels of the two players.
std::string duelPair(std::string_view uid, std::string_view other);

}  // namespace quorin::layout
