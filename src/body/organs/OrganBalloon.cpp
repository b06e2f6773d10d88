/*
 * Maps the soma's voltage to a level from 0 to 2, which sets buoyancy at once, while a smoothed
 * copy drives the sprites' shade and size.
 */
#include "body/organs/OrganBalloon.h"

#include <algorithm>
#include <cmath>

#include "body/limbs/Branch.h"
#include "brain/Biobit.h"
#include "render/sprites/ZelSprite.h"

OrganBalloon::OrganBalloon() {
  hasCell = true;
  somaScript = "soma_motor.mc";
}

void OrganBalloon::Act() {
  if (cell == nullptr) return;  // no soma: the buoyancy stays
  float v = cell->voltage;
  float level = 2.0f;
  if (v <= lowVoltage) {
    level = 0.0f;
  } else if (v < midVoltage) {
    level = (v - lowVoltage) / (midVoltage - lowVoltage);
  } else if (v == midVoltage) {
    level = 1.0f;
  } else if (v < highVoltage) {
    // At -39 mV this is 1 + 29 / 58 = 1.5, giving buoyancy -3 with the slider at 1.
    level = 1.0f + (v - midVoltage) / (highVoltage - midVoltage);
  }
  float target = FourDecimals(level);
  if (std::fabs(inflation - target) < 0.0001f) {
    inflation = target;
  } else {
    inflation -= (inflation - target) * 0.1f * OrganFrameFactor(dish);
  }
  float slider = GetSliderValue("bouyancy", 1.0f);
  // Settled levels of 0 to 2 give -0.3 to 0.3, so sprites scale from 0.7 to 1.3.
  float u = (inflation - 1.0f) * 0.3f;
  for (Branch* branch : branches) {
    branch->buoyancy = target * strength * slider;
    ForEachBranchSprite(branch, [u](ZelSprite& sprite) {
      float shade = std::clamp(u + 0.5f, 0.0f, 1.0f);
      sprite.color.SetRgba(shade, shade, shade, 1.0f + std::clamp(-u, -0.3f, 0.0f));
      sprite.SetScale(u + 1.0f);
    });
  }
}
