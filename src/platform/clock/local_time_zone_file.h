#pragma once

namespace quillet {

// With TZ unset, the C library looks at /etc/localtime again (a stat call)
// on every conversion to or from local time, and budget periods convert
// thousands of times per screen. Naming the file in TZ lets it read the file
// once per run; a time-zone change of the system is then seen at the next
// start. Does nothing when TZ is set (tests pin a zone) or the file is
// missing. Call at the very start of main, before any thread starts.
void pinLocalTimeZoneFile();

}  // namespace quillet
