#pragma once

class EnviroSoundController;
class LayerCanvas;
class ZelParticleManager;

// What a built room draws into and plays through besides the dish: the
// game canvas's layers, the particle manager and the environment sounds.
// Each may be missing (headless tools, the map editor); what needs it is
// then left out.
struct RoomServices {
  LayerCanvas* canvas = nullptr;            // layers of sprites, lights and particles
  ZelParticleManager* particles = nullptr;  // runs the current streaks
  EnviroSoundController* sounds = nullptr;  // the rushing of the currents
};
