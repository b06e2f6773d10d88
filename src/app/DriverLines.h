#pragma once

// Lines that only a driver of real input reads (where elements stand, the
// simulation speed): printed only when the environment variable
// DENDRELL_DRIVER_LINES is "1", as the end-to-end runs set it, so a player's
// log never holds them. Tests switch them with SetDriverLines.
bool DriverLinesOn();
void SetDriverLines(bool on);
