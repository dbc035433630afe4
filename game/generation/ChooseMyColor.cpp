/*
 * Copies the theme colours held by the scene's MyLevelManager onto water particles, the camera and
 * a sky sprite. Start finds the manager and calls Apply, which reads the colours as they stand at
 * that moment, so it has to be called again after they change. Without a manager nothing is
 * touched, and an unset target is simply passed over.
 */
#include "game/generation/ChooseMyColor.h"

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "game/generation/MyLevelManager.h"

namespace game {

QT_DEFINE_COMPONENT(ChooseMyColor)

void ChooseMyColor::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(waterSplashPS);
  QT_FIELD(waterBubblesSplashPS);
  QT_FIELD(camera);
}

void ChooseMyColor::Start() {
  engine::Scene* s = scene();
  myLevelManagerScript = s ? s->FindObjectOfType<MyLevelManager>() : nullptr;
  Apply();
}

void ChooseMyColor::Apply() {
  MyLevelManager* theme = myLevelManagerScript.Get();
  if (!theme) return;
  if (engine::ParticleSystem* ps = waterSplashPS.Get())
    ps->SetStartColor(theme->color_water_splash);
  if (engine::ParticleSystem* ps = waterBubblesSplashPS.Get())
    ps->SetStartColor(theme->color_water_bubbles);
  if (engine::Camera* c = camera.Get()) c->SetBackgroundColor(theme->color_camera);
  const std::string& name = gameObject()->name();
  engine::SpriteRenderer* sprite = GetComponent<engine::SpriteRenderer>();
  if (!sprite) return;
  // The search is case-sensitive, and a name holding both words ends with the back colour, since
  // that test runs second.
  if (name.find("front") != std::string::npos) sprite->SetColor(theme->color_sky_front);
  if (name.find("back") != std::string::npos) sprite->SetColor(theme->color_sky_back);
}

}  // namespace game
