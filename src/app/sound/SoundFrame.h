#pragma once

// What the sound services read of the running game each update.

// The "volume_sound" setting, clamped into 0..1; 1 before the settings exist.
float SoundVolumeSetting();

// The frame factor, 30 / the update rate: 0.5 at 60 updates per second.
float SoundFrameScale();
