// The eased progress shared by the camera rig's tweens: an ease-out curve
// k = sin(t^power × π/2) over a progress t that runs from 0 to 1.
#pragma once

namespace sniper {

// Pi as the rig has always taken it.
constexpr float kRigPi = 3.1415927f;

// k = sin(t^power × π/2), unclamped (past t = 1 the sine turns back down).
float RigEase(float t, float power);
// RigEase clamped to [0, 1]; a progress at or past 1 answers 1, so a step that
// overshoots the end never falls back along the curve.
float RigEaseClamped(float t, float power);
// True for a speed of 0 or less (Divide gives 0 for a duration of 0): such a
// tween ends at its next step instead of never.
bool RigFinishesAtOnce(float speed);

}  // namespace sniper
