#pragma once
#include <string>
#include <vector>

struct ShellServices;
struct SoundHooks;

// The game's upward hooks: interfaces a lower layer declares and a higher
// one implements (the cell, channel, synapse and light scripts, the cell
// maker, the creature document, the egg spawner, the dish's effects, the
// tileset scripts, the game window's HUD, workshop, save and load helper and
// file windows, the server downloads, the world map and the timer text), the
// sinks that carry the platform's and the script language's log lines to the
// game print, the folder picker's after-request tick, and what the frame loop
// does to the sound around suspending.
// A test or tool may leave some unset, and that layer goes without them; the
// game window's workshop, save and load helper, the file windows, the light
// scripts and the world map it installs itself when it uses them (the
// headless ones in world/headless when it has no better): using one that is
// missing ends the run. The game sets them all here, in one place, and
// checks them before it starts.

// Installs every upward hook and sink, hands the script caches and the
// generator registries to the shell's services, and fills the sound hooks the
// frame loop is given.
void WireGame(ShellServices& services, SoundHooks& sound);

// The names of the hooks and sinks not installed (the sound ones as `sound`
// holds them), in wiring order.
std::vector<std::string> MissingHooks(const SoundHooks& sound);

// True when every hook is installed and no service is left out (the
// application's own list of services still on their null objects);
// otherwise one "ERROR ..." line on the game print names what is missing,
// and false.
bool CheckWiring(const SoundHooks& sound, const std::vector<std::string>& servicesLeftOut = {});
