/*
 * Implements the named animations, which change a sprite a little per run. OnAttach, where there
 * is one, converts targets and fills in parameters; Update then nudges position, rotation, scale,
 * colour, tint or the drawn vertices of a poly, driven by the wave and phase or by easing with the
 * frame scale. Behaviours with an end state snap to it exactly and call Finish once they are
 * close; the others run on. Mesh effects move verts and leave baseVerts as it was.
 */
#include "render/sprites/SpriteBehaviors.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/MathUtils.h"
#include "geometry/Angles.h"
#include "platform/Random.h"
#include "render/sprites/CircleSprite.h"
#include "render/sprites/PolySprite.h"
#include "render/sprites/SpriteClock.h"
#include "render/sprites/ZelSprite.h"

namespace {

// approach(v, target, k) with the frame scale.
float Ease(float v, float target, float k) { return Approach(v, target, k, SpriteClock::FrameScale()); }

float Random(float a, float b) { return GameRandom::Range(a, b); }
// 0 or 1.
int Coin() { return static_cast<int>(GameRandom::Range(0, 2)); }

// A point turned into the sprite's frame by -angle: (cos a dx + sin a dy, -sin a dx + cos a dy).
Vector2 IntoFrame(float angleDeg, float dx, float dy) {
  const float a = angleDeg * kDegToRad;
  const float c = std::cos(a), s = std::sin(a);
  return {c * dx + s * dy, -s * dx + c * dy};
}

}  // namespace

// --- growfrom ------------------------------------------------------------------

void SpriteBehaviorGrowFrom::OnAttach() {
  // fromx and fromy are in the same coordinates as the sprite's x and y, while vertices and offset
  // are local to it, hence the subtraction and the turn.
  const Vector2 from = IntoFrame(Param("fromangle"), Param("fromx") - sprite->x, Param("fromy") - sprite->y);
  DefaultParam("speed", 1);
  if (poly != nullptr) {
    for (size_t i = 0; i + 1 < poly->verts.size(); i += 2) {
      poly->verts[i] = from.x;
      poly->verts[i + 1] = from.y;
    }
  } else if (circle != nullptr) {
    circle->framing.offset = from;
    circle->scale = 0.001f;
  }
}

void SpriteBehaviorGrowFrom::Update() {
  const float s = Param("speed");
  const float f = SpriteClock::FrameScale();
  // This run still uses s; the gain of 0.2 per unit of frame scale counts from the next one.
  params["speed"] = s + f * 0.2f;
  if (poly != nullptr) {
    auto& v = poly->verts;
    const auto& base = poly->baseVerts;
    bool allHome = true;
    for (size_t i = 0; i + 1 < v.size() && i + 1 < base.size(); i += 2) {
      const float dx = v[i] - base[i], dy = v[i + 1] - base[i + 1];
      const float d = FastDistanceXY(dx, dy);
      if (d > 0.2f) allHome = false;
      if (d < 2) {
        v[i] = Ease(v[i], base[i], s * 0.25f);
        v[i + 1] = Ease(v[i + 1], base[i + 1], s * 0.25f);
      } else {
        // Far points take a straight step, longer for a larger base y: with s = 1 and a base y of
        // 50 it is 1 + 5 = 6. Capping it at d stops them from passing their home.
        const float step = std::min(s + std::fabs(base[i + 1]) * 0.1f, d);
        const float theta = std::atan2(dy, dx);
        v[i] -= FastCos(theta) * step;
        v[i + 1] -= FastSin(theta) * step;
      }
    }
    if (allHome) {
      v = base;
      Finish();
    }
  } else if (circle != nullptr) {
    Vector2& o = circle->framing.offset;
    if (s * 0.25f >= 1) {
      o = {0, 0};
    } else {
      o.x -= o.x * f * s * 0.25f;
      o.y -= o.y * f * s * 0.25f;
    }
    circle->scale = Ease(circle->scale, 1, s * 0.25f);
    if (FastDistanceXY(o.x, o.y) <= 0.2f && circle->scale >= 0.95f) {
      o = {0, 0};
      circle->scale = 1;
      Finish();
    }
  }
}

// --- shrinkto ------------------------------------------------------------------

void SpriteBehaviorShrinkTo::OnAttach() {
  const Vector2 t = IntoFrame(Param("fromangle"), Param("tox") - sprite->x, Param("toy") - sprite->y);
  params["targetx"] = t.x;
  params["targety"] = t.y;
  // The starting speed grows with the distance: a target at (30, 20) gives 50 * 0.5 * 0.2 + 0.2 =
  // 5.2, and a given speed of 2 doubles it to 10.4.
  float s = (std::fabs(t.x) + std::fabs(t.y)) * 0.5f * 0.2f + 0.2f;
  if (HasParam("speed")) s *= Param("speed");
  params["speed"] = s;
}

void SpriteBehaviorShrinkTo::Update() {
  const float tx = Param("targetx"), ty = Param("targety"), s = Param("speed");
  if (poly != nullptr) {
    auto& v = poly->verts;
    bool allThere = true;
    for (size_t i = 0; i + 1 < v.size(); i += 2) {
      const float d = FastDistanceXY(v[i] - tx, v[i + 1] - ty);
      if (d > 0.2f) allThere = false;
      if (d < 5) {
        v[i] = Ease(v[i], tx, s * 0.25f);
        v[i + 1] = Ease(v[i + 1], ty, s * 0.25f);
      } else {
        const float step = std::min(d, s);
        const float theta = std::atan2(v[i + 1] - ty, v[i] - tx);
        v[i] -= std::cos(theta) * step;
        v[i + 1] -= std::sin(theta) * step;
      }
    }
    if (allThere) {
      for (size_t i = 0; i + 1 < v.size(); i += 2) {
        v[i] = tx;
        v[i + 1] = ty;
      }
      Finish();
    }
  } else if (circle != nullptr) {
    circle->scale = Ease(circle->scale, 0.001f, s);
    Vector2& o = circle->framing.offset;
    // A speed of 2 or more moves the offset to the target in one run, but the behaviour lasts
    // until the scale has come down to 0.05 as well.
    if (s * 0.5f >= 1) {
      o = {tx, ty};
    } else {
      const float k = s * 0.5f * SpriteClock::FrameScale();
      o.x -= (o.x - tx) * k;
      o.y -= (o.y - ty) * k;
    }
    if (FastDistanceXY(o.x - tx, o.y - ty) <= 0.2f && circle->scale <= 0.05f) {
      o = {tx, ty};
      circle->scale = 0.001f;
      Finish();
    }
  }
}

// --- heartbeat, kelpdrift ----------------------------------------------------

void SpriteBehaviorHeartbeat::OnAttach() {
  speed = 16;
  params["beatsize"] = 0.2f;
}

void SpriteBehaviorHeartbeat::Update() {
  // The scale peaks at 1 when wave is 0 and rests at 0.8 when it is 1 or -1. The cube keeps the
  // peak short: at 0.5 it is already down to 0.825.
  const float k = 1 - std::fabs(wave);
  sprite->scale = Param("beatsize") * k * k * k + 0.8f;
}

void SpriteBehaviorKelpdrift::OnAttach() {
  if (poly != nullptr) speed = Random(1, 3);
}

void SpriteBehaviorKelpdrift::Update() {
  if (poly == nullptr) return;
  const float s = std::sin(phase * kDegToRad);
  sprite->tint.rgb = {0, 0, 0};
  sprite->tint.alpha = std::max(0.0f, (s + 0.5f) * 0.1f);
  sprite->rotation = s * 3;
}

// --- bubbles and fades ---------------------------------------------------------

void SpriteBehaviorBubble::Update() {
  // A speed of 1 means not chosen yet. Scale 1 gives 2 * 2 = 4, and scale 2.5 gives the least, 2,
  // so the result is never mistaken for the mark.
  if (speed == 1) speed = std::max(1.0f, 3 - sprite->scale) * 2;
  sprite->x += wave * 0.05f;
  sprite->y -= speed / 30;
  if (sprite->color.alpha > 0.05f) {
    sprite->color.alpha -= 0.005f;
  } else {
    sprite->color.alpha = 0;
    speed = 1;
  }
}

void SpriteBehaviorBubblewiggle::Update() {
  if (speed == 1) speed = std::max(1.0f, 3 - sprite->scale) * 20;
  sprite->x += wave * 0.08f;
  if (sprite->color.alpha <= 0.06f) speed = 1;
}

void SpriteBehaviorEphemeral::Update() {
  float& a = sprite->color.alpha;
  // From full alpha it takes four runs: 0.75, 0.5, 0.25, 0.
  a = a > 0.25f ? a - 0.25f : 0.0f;
}

// --- tint, scale, delay ----------------------------------------------------------

void SpriteBehaviorTint::OnAttach() {
  DefaultParam("speed", 0.01f);
  DefaultParam("r", 0.1f);
  DefaultParam("g", 0.1f);
  DefaultParam("b", 0.1f);
  // Reset on every attach, unlike the defaults above, so the fade starts from nothing again.
  params["alpha"] = 0;
}

void SpriteBehaviorTint::Update() {
  const float alpha = Ease(Param("alpha"), 1, Param("speed"));
  params["alpha"] = alpha;
  auto setRgb = [&] {
    sprite->tint.rgb = {std::clamp(Param("r"), 0.0f, 1.0f), std::clamp(Param("g"), 0.0f, 1.0f),
                        std::clamp(Param("b"), 0.0f, 1.0f)};
  };
  setRgb();
  if (alpha >= 0) sprite->tint.alpha = alpha;
  if (std::fabs(1 - alpha) < 0.05f) {
    setRgb();
    sprite->tint.alpha = 1;
    Finish();
  }
}

void SpriteBehaviorScale::OnAttach() {
  DefaultParam("speed", 0.01f);
  DefaultParam("target", 1.1f);
}

void SpriteBehaviorScale::Update() {
  const float target = Param("target");
  sprite->scale = Ease(sprite->scale, target, Param("speed"));
  // With the default target of 1.1 a sprite of scale 1 jumps the rest of the way once it passes
  // 1.05.
  if (std::fabs(sprite->scale - target) < 0.05f) {
    sprite->scale = target;
    Finish();
  }
}

void SpriteBehaviorDelay::OnAttach() {
  DefaultParam("delay", 1000);
  // The wait is counted on the frame clock from now; lastTime then holds the
  // clock of each later run, so the elapsed time stays exact however long the game runs.
  lastTime = SpriteClock::Now();
  params["lasttime"] = static_cast<float>(lastTime);
  params["time"] = Param("delay");
}

void SpriteBehaviorDelay::Update() {
  const int64_t now = SpriteClock::Now();
  const float elapsed = static_cast<float>(now - lastTime);
  params["lasttime"] = static_cast<float>(now);
  // With 1000 left and 16 passed, 984 remains. lastTime is not advanced here; the sprite does that
  // after the run, or the same time would be subtracted twice.
  params["time"] = std::trunc(Param("time") - elapsed);
  if (Param("time") < 1) Finish();
}

// --- drifts ------------------------------------------------------------------------

void SpriteBehaviorFaedrift::Update() {
  if (speed == 1) {
    speed = Random(1, 6);
    values[0] = Random(0.8f, 2.0f);
    values[1] = Random(0.4f, 0.7f);
  }
  // One wave drives both axes, so the sprite swings along a straight line whose slope comes from
  // the two values.
  sprite->x += values[0] * wave;
  sprite->y += values[1] * wave;
}

void SpriteBehaviorFaecircle::Update() {
  if (speed == 1) {
    speed = Random(15, 20);
    const float m0 = Random(0.5f, 0.8f);
    values[0] = Coin() == 1 ? m0 : -m0;
    const float m1 = Random(0.5f, 0.8f);
    values[1] = Coin() == 1 ? m1 : -m1;
  }
  sprite->x += values[0] * wave;
  sprite->y += values[1] * wave;
}

void SpriteBehaviorPointdrift::Update() {
  if (poly == nullptr) return;
  const auto& v = poly->verts;
  for (size_t i = 0; i + 1 < v.size(); i += 2) {
    const std::string wid = "wid" + std::to_string(i);
    if (HasParam(wid)) continue;
    params[wid] = (poly->centerX - v[i]) / (poly->maxX - poly->minX);
    params["het" + std::to_string(i)] = (poly->maxY - v[i + 1]) / (poly->maxY - poly->minY);
  }
}

void SpriteBehaviorBurrcreatures::Update() {
  speed = Random(0.5f, 2.5f);
  if (poly == nullptr) return;
  auto& v = poly->verts;
  const auto& base = poly->baseVerts;
  for (size_t i = 0; i + 1 < v.size() && i + 1 < base.size(); i += 2) {
    const float dx = base[i] - v[i], dy = base[i + 1] - v[i + 1];
    v[i] += dx * 0.1f;
    v[i + 1] += dy * 0.1f;
    // A vertex is thrown only when it is nearly home and the phase is below 150; from then on a
    // tenth of the gap closes per run, 20 to 18 and so on.
    if (std::fabs(dx) < 0.1f && std::fabs(dy) < 0.1f && phase < 150) {
      v[i] += Random(-20, 20);
      v[i + 1] += Random(-20, 20);
    }
  }
  sprite->x += wave * 0.1f;
  sprite->y += wave * 0.1f;
}

void SpriteBehaviorSmoothburr::Update() {
  if (poly == nullptr || poly->verts.size() <= 8) return;
  if (speed < 20) speed = Random(40, 45);
  auto& v = poly->verts;
  const auto& base = poly->baseVerts;
  const float n = static_cast<float>(v.size());
  const float p = phase / 360;
  for (size_t i = 0; i + 1 < v.size() && i + 1 < base.size(); i += 2) {
    const float dx = base[i] - v[i], dy = base[i + 1] - v[i + 1];
    // t climbs from 0 towards 1 twice around the mesh, so opposite vertices move together: with 16
    // coordinates, i = 4 and i = 12 both give 0.5, reached at phase 180.
    const float t = 2 * std::fmod(static_cast<float>(i) / n, 0.5f);
    if (p >= t) {
      // The test is exact. A thrown vertex creeps back only to within 1, and is thrown again only
      // after the branch below has put it on its base point.
      if (dx == 0 && dy == 0) {
        // This doubles the distance from the centre: base 30 and centre 10 lead to 50.
        v[i] += base[i] - poly->centerX;
        v[i + 1] += base[i + 1] - poly->centerY;
      }
    } else if (std::fabs(dx) <= 1 || std::fabs(dy) <= 1) {
      v[i] = base[i];
      v[i + 1] = base[i + 1];
    }
    if (std::fabs(dx) > 1 || std::fabs(dy) > 1) {
      v[i] += dx * 0.1f;
      v[i + 1] += dy * 0.1f;
    }
  }
}

void SpriteBehaviorLightdrift::OnAttach() {
  if (poly == nullptr) return;
  speed = Random(0.6f, 0.9f);
  sprite->x += std::floor(Random(-300, 300));
  auto& v = poly->verts;
  if (v.size() < 4) return;
  const float d = (v[0] - v[2]) * Random(0.4f, 0.9f);
  for (size_t i = 0; i < v.size(); i += 2) {
    // Vertices 0 and 3 stay while the others slide sideways: with x of 40 and 0 and a factor of
    // 0.5, d is 20 and the second vertex goes to -20, widening that edge from 40 to 60.
    if (i != 0 && i != 6) v[i] -= d;
  }
}

void SpriteBehaviorLightdrift::Update() {
  sprite->blendMode = SpriteBlend::Additive;
  sprite->alwaysDraw = true;
  sprite->x += wave * 0.9f;
}

// --- spins -------------------------------------------------------------------------

void SpriteBehaviorSpin::Update() {
  if (name == "spinrandom") {
    // Renaming makes the draw happen once; turning begins with the next run, at 0.05 to 0.15
    // degrees a run.
    name = Coin() == 1 ? "spinleft" : "spinright";
    speed = (Random(0, 1) + 0.5f) / 10;
  } else if (name == "spinleft") {
    sprite->rotation += speed;
  } else if (name == "spinright") {
    sprite->rotation -= speed;
  }
}
