#pragma once
#include <string>

// Names saved to a server pool are public: the file window passes each one
// chosen for ONLINE through here. A name that is, as a whole and in any
// case, one of the banned names is refused, and every refusal of the run is
// counted (the window warns from the third and ends the game at the sixth).
bool IsNameAllowed(const std::string& name);

// Refusals so far in this run; never reset.
int NameRefusals();
