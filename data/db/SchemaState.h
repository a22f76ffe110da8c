#pragma once

namespace fb {
class Attachment;
}

// One read, at start, of whether a database at the current version still needs the
// work after the marker steps: the settings values widened, the mended rules' mark,
// the password column and its constraint, no plain password left.
namespace schemastate {

// True when none of that work is left. False also when the read fails (the work then
// looks at each part itself).
bool isComplete(fb::Attachment &db);

}
