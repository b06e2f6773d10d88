#pragma once
#include "render/sprites/SpriteBehavior.h"

// The named behaviours. Each differs from the base only in its run and its
// attach step; the names that make them are in SpriteBehaviorFromName.

// "growfrom": grows a poly or circle out of the point ("fromx", "fromy",
// turned by "fromangle") at "speed" (1 when missing), speeding up each run.
class SpriteBehaviorGrowFrom : public SpriteBehavior {
 public:
  void OnAttach() override;
  void Update() override;
};
// "shrinkto": collapses a poly or circle onto ("tox", "toy"), turned by "fromangle".
class SpriteBehaviorShrinkTo : public SpriteBehavior {
 public:
  void OnAttach() override;
  void Update() override;
};
// "heartbeat": the scale beats with the wave.
class SpriteBehaviorHeartbeat : public SpriteBehavior {
 public:
  void OnAttach() override;
  void Update() override;
};
// "kelpdrift": a poly sways and darkens with the wave.
class SpriteBehaviorKelpdrift : public SpriteBehavior {
 public:
  void OnAttach() override;
  void Update() override;
};
// "bubble": wiggles, rises and fades out.
class SpriteBehaviorBubble : public SpriteBehavior {
 public:
  void Update() override;
};
// "bubblewiggle": wiggles sideways.
class SpriteBehaviorBubblewiggle : public SpriteBehavior {
 public:
  void Update() override;
};
// "ephemeral": fades out in four runs.
class SpriteBehaviorEphemeral : public SpriteBehavior {
 public:
  void Update() override;
};
// "tint": fades the tint ("r", "g", "b") in at "speed", then finishes.
class SpriteBehaviorTint : public SpriteBehavior {
 public:
  void OnAttach() override;
  void Update() override;
};
// "scale": eases the scale to "target" at "speed", then finishes.
class SpriteBehaviorScale : public SpriteBehavior {
 public:
  void OnAttach() override;
  void Update() override;
};
// "delay": finishes once "delay" ms have passed on the frame clock since it was attached.
class SpriteBehaviorDelay : public SpriteBehavior {
 public:
  void OnAttach() override;
  void Update() override;
};
// "faedrift": drifts along a random slant.
class SpriteBehaviorFaedrift : public SpriteBehavior {
 public:
  void Update() override;
};
// "faecircle": drifts fast along a random slant.
class SpriteBehaviorFaecircle : public SpriteBehavior {
 public:
  void Update() override;
};
// "pointdrift": records each poly vertex's place within the bounds.
class SpriteBehaviorPointdrift : public SpriteBehavior {
 public:
  void Update() override;
};
// "burrcreatures": poly vertices spring back to rest and jump now and then.
class SpriteBehaviorBurrcreatures : public SpriteBehavior {
 public:
  void Update() override;
};
// "smoothburr": a wave of poly vertices pushed out and eased back.
class SpriteBehaviorSmoothburr : public SpriteBehavior {
 public:
  void Update() override;
};
// "lightdrift": an additive light shaft that drifts sideways.
class SpriteBehaviorLightdrift : public SpriteBehavior {
 public:
  void OnAttach() override;
  void Update() override;
};
// "spinleft", "spinright", and "spinrandom", which becomes one of the two.
class SpriteBehaviorSpin : public SpriteBehavior {
 public:
  void Update() override;
};
