#include "DriverText.h"

#include "Pelicor.h"

namespace quarvel {

std::string viewerDriverText()
{
    const Pelicor* engine = Pelicor::getInstance();
    if (!engine || !engine->isInitialised())
        return std::string();
    return driverTextOf(*engine);
}

} // namespace quarvel
