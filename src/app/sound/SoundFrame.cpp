/*
 * Reads the sound volume and frame scale from the live shared objects, with fallbacks while those
 * are absent.
 */
#include "app/sound/SoundFrame.h"

#include <algorithm>

#include "app/Options.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"

float SoundFrameReads::SoundVolume() const {
  if (!objects.options) return 1.0f;
  return std::clamp(objects.options->GetFloat("volume_sound"), 0.0f, 1.0f);
}

float SoundFrameReads::FrameScale() const {
  if (objects.timeKeeper) return objects.timeKeeper->frameScale;
  // A framerate of 0 counts as 1, which avoids dividing by zero.
  return 30.0f / static_cast<float>(std::max(state->framerate, 1));
}
