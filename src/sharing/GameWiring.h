#pragma once
#include <string>
#include <vector>

struct ShellServices;

// The game's upward hooks: interfaces a lower layer declares and a higher
// one implements (the cell, channel, synapse and light scripts, the cell
// maker, the creature document, the egg spawner, the dish's effects, the
// tileset scripts, the game window's HUD, workshop, save and load helper and
// file windows, the server downloads, the world map and the timer text).
// A test or tool that leaves one unset gets that layer's stand-in, but for
// the game window's workshop and save and load helper: those it installs
// itself (the headless ones in world/headless when it has no better). The
// game sets them all here, in one place, and checks them before it starts.

// Installs every upward hook and hands the script caches and the generator
// registries to the shell's services.
void WireGame(ShellServices& services);

// The names of the upward hooks not installed, in wiring order.
std::vector<std::string> MissingHooks();

// True when every hook is installed and no service is left out (the
// application's own list of services still on their null objects);
// otherwise one "ERROR ..." line on the game print names what is missing,
// and false.
bool CheckWiring(const std::vector<std::string>& servicesLeftOut = {});
