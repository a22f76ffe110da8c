#pragma once
#include <functional>

namespace fb {
class Statement;
}

namespace stock {

// Runs the recount query (rows of CUR_POSITION, COUNT_POSITION) to its end.
// `progress` gets every 30th position, then (0, 0) once the query is closed.
// Answers how many rows it read (0 when another connection recounts).
int runBalanceRecount(fb::Statement &recalc, const std::function<void(int position, int count)> &progress);

}
