// The GPU temperature in the main window's caption, as the pages see it: the
// main window shows it and refreshes it every second; the GPU page reads it
// for its temperature field and turns it off when there is no adapter to
// read. Declared here, below the pages and the main window, so that neither
// includes the other.
#pragma once

namespace quarvel {

// Reads the title temperature of GPU gpu; for GPU 0 and a non-zero value
// also writes it into the caption (long or short form). Returns it (0: no
// sensor, caption unchanged).
float updateTitleTemperature(int gpu);
// Whether the one-second refresh shows the temperature (on at start).
void setTitleTemperatureEnabled(bool enabled);

} // namespace quarvel
