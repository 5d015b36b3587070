// The local time zone, as the dates in queries see it. Any thread.
#pragma once

namespace ruze::app {

// Reads the time zone afresh: it changes with daylight saving and when the user travels.
void refresh_utc_offset();

}  // namespace ruze::app
