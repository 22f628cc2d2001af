// SqlDb.cpp: row helpers shared by the drivers.
#include "server/core/SqlDb.h"

#include <cstdlib>

namespace srv {

int64_t SqlRow::num(size_t i) const {
    if (nulls.at(i)) return 0;
    return std::strtoll(cells.at(i).c_str(), nullptr, 10);
}

}  // namespace srv
