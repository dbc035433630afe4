/*
 * Recolours particle systems once, when the component awakes. The source text is resolved to a
 * colour of the level manager, and each start colour below this object is then blended toward it.
 * A missing manager or an unknown source leaves the particles as authored, the latter with a
 * warning.
 */
#include "game/generation/ThemeTint.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/render/ParticleSystem.h"
#include "game/generation/MyLevelManager.h"

namespace game {

QT_DEFINE_COMPONENT(ThemeTint)

void ThemeTint::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_source);
  QT_FIELD(_amount);
}

engine::Color ThemeTint::Tint(engine::Color authored, engine::Color theme, float amount) {
  // Clamping keeps the result between the two colours: authored 0.2, theme 0.8 and amount 0.5 give
  // 0.5, and an amount of 2 gives 0.8.
  float t = std::clamp(amount, 0.0f, 1.0f);
  return engine::Color(authored.r + (theme.r - authored.r) * t,
                       authored.g + (theme.g - authored.g) * t,
                       authored.b + (theme.b - authored.b) * t, authored.a);
}

bool ThemeTint::SourceColor(const MyLevelManager& levels, const std::string& source,
                            engine::Color& out) {
  // The highlight goes 55% of the way to white, so a camera channel of 0.2 becomes 0.2 + 0.8 *
  // 0.55 = 0.64.
  if (source == "light")
    out = Tint(levels.color_camera, engine::Color::white(), 0.55f);
  else if (source == "camera")
    out = levels.color_camera;
  else if (source == "skyFront")
    out = levels.color_sky_front;
  else if (source == "skyBack")
    out = levels.color_sky_back;
  else if (source == "splash")
    out = levels.color_water_splash;
  else if (source == "bubbles")
    out = levels.color_water_bubbles;
  else if (source == "water")
    out = levels.color_water_color;
  else
    return false;
  return true;
}

void ThemeTint::Awake() {
  auto* levels = engine::Lifecycle::FindObjectOfType<MyLevelManager>();
  if (!levels) return;
  engine::Color theme;
  if (!SourceColor(*levels, _source, theme)) {
    engine::Log::Warning("effects",
                         "unknown theme colour \"" + _source + "\" on " + gameObject()->name());
    return;
  }
  std::vector<engine::ParticleSystem*> systems;
  gameObject()->GetComponentsInChildren(systems, true);
  {
    for (engine::ParticleSystem* ps : systems) {
      // The blend starts from the current colours, so it must run once: a second pass at 0.5 would
      // reach 0.75 of the way to the theme.
      ps->SetStartColor(Tint(ps->startColor(), theme, _amount));
      std::vector<engine::Color> colours = ps->startColors();
      for (engine::Color& c : colours) c = Tint(c, theme, _amount);
      ps->SetStartColors(std::move(colours));
    }
  }
}

}  // namespace game
