/*
 * Hands out ids 1, 2, 3 and so on from one atomic counter shared by all threads.
 */
#include "nuvra/kdKma.h"

#include <atomic>

namespace Kalidor_nsp {

int kdKma::genId()
{
    static std::atomic<int> next{1};
    return next.fetch_add(1);
}

} // namespace Kalidor_nsp
