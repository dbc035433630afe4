/*
 * Checks each frame which costume the design at `_designIndex` wears and sets the sprite only when
 * that index changes. Being enabled sets it regardless. Without a manager, profile or catalogue,
 * the current picture stays.
 */
#include "game/ui/UIDesignPreview.h"

#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "game/gameplay/GameManager.h"
#include "game/persistence/InvestmentManager.h"

namespace game {

QT_DEFINE_COMPONENT(UIDesignPreview)

void UIDesignPreview::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD_AS("designIndex", _designIndex);
}

void UIDesignPreview::OnEnable() {
  Refresh(true);
}

void UIDesignPreview::Update() {
  Refresh(false);
}

void UIDesignPreview::Refresh(bool force) {
  GameManager* manager = GameManager::singleton();
  InvestmentManager* catalogue = InvestmentManager::singleton();
  if (!manager || !manager->Profile() || !catalogue || _designIndex < 0) return;
  const auto& designs = manager->Profile()->bipedDesigns;
  // The profile may hold fewer designs than this preview's index asks for; the picture is then
  // left alone.
  if (static_cast<size_t>(_designIndex) >= designs.size()) return;
  int index = designs[static_cast<size_t>(_designIndex)].SpriteIndex();
  if (!force && index == _shownSprite) return;
  const auto& sprites = catalogue->CostumeSprites();
  if (index < 0 || static_cast<size_t>(index) >= sprites.size()) return;
  // Recorded only once the index is known to be in the catalogue, so one out of range is tried
  // again next frame.
  _shownSprite = index;
  const auto& sprite = sprites[static_cast<size_t>(index)];
  if (auto* image = GetComponent<engine::Image>()) image->SetSprite(sprite.shared(), sprite.path());
  if (auto* renderer = GetComponent<engine::SpriteRenderer>()) renderer->SetSprite(sprite.shared());
}

}  // namespace game
