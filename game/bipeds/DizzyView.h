#pragma once

namespace game {

/// The view the bipeds are seen through, as far as their looks care: whether it is dizzy from
/// turning too often. The GameCamera implements it; declared here so the bipeds need nothing
/// from the camera's folder above them.
class DizzyView {
 public:
  virtual ~DizzyView() = default;
  virtual bool Nauseous() const = 0;
};

}  // namespace game
