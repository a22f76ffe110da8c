#pragma once
#include <optional>

namespace fb {
class Attachment;
class Transaction;
}

// One read, at start, of the schema version and of whether a database at the current
// version still needs the work after the marker steps: the settings values widened,
// the mended rules' mark, the password column and its constraint, no plain password left.
namespace schemastate {

struct State
{
    int version = 0;
    // None of that work is left (meaningful at the current version only).
    bool complete = false;
};

// Reads both in tr, which it starts when needed; nothing when they cannot be read
// (the caller then reads the version alone and takes the work as not done, so it
// looks at each part itself). Throws when the connection is gone.
std::optional<State> read(fb::Attachment &db, fb::Transaction &tr);

}
