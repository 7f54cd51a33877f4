#pragma once
// The take target (Main, AUX or both) switched on the preset panel: a page
// that shows something by it follows the switch.
namespace zeb {

class TakeTargetFollower {
 public:
  virtual void FollowTakeTargetSwitch() = 0;

 protected:
  ~TakeTargetFollower() = default;
};

}  // namespace zeb
