/*
 * Picks a piece of music from the level number and starts it with the scene.
 */
#include "game/gameplay/MusicPlayer.h"

#include <algorithm>

#include "engine/audio/Music.h"
#include "game/generation/LevelContext.h"

namespace game {

QT_DEFINE_COMPONENT(MusicPlayer)

void MusicPlayer::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_pieces);
  QT_FIELD(_levelsPerPiece);
  QT_FIELD(_fadeSec);
}

std::string MusicPlayer::PieceFor(int levelNo) const {
  if (_pieces.empty()) return {};
  if (levelNo <= 0) return _pieces.front();
  int run = std::max(1, _levelsPerPiece);
  size_t n = _pieces.size();
  // With three pieces and runs of 10, levels 1 to 10 give index 0, level 11 gives 1, and level 31
  // wraps to 0.
  return _pieces[static_cast<size_t>((levelNo - 1) / run) % n];
}

void MusicPlayer::Start() {
  std::string piece = PieceFor(LevelContext::level_no);
  if (!piece.empty()) engine::Music::Play(piece, _fadeSec);
}

}  // namespace game
