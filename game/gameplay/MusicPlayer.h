#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace game {

/// Starts the scene's music at start. With one piece it plays that one (the title menu); with
/// several, free mode plays the first and the numbered levels go through all of them,
/// `_levelsPerPiece` consecutive levels to a piece, so the music changes as the player climbs.
class MusicPlayer : public engine::Component {
  QT_COMPONENT(MusicPlayer, engine::Component)

 public:
  void Reflect(engine::FieldVisitor& v) override;
  void Start() override;

  /// The piece for a level number (0 = free mode); empty without pieces.
  std::string PieceFor(int levelNo) const;

  std::vector<std::string> _pieces;  ///< music files under assets/, e.g. "music/menu.ogg"
  int _levelsPerPiece = 10;
  float _fadeSec = 0.8f;
};

}  // namespace game
