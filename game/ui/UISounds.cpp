/*
 * Plays a click when a button is pressed and a tick when the selected object changes. Clicks come
 * from an event shared by all buttons, connected only while this component is enabled; ticks come
 * from comparing the selection with the previous one each frame.
 */
#include "game/ui/UISounds.h"

#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"

namespace game {

QT_DEFINE_COMPONENT(UISounds)

void UISounds::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_click);
  QT_FIELD(_focus);
}

void UISounds::OnEnable() {
  _pressed = engine::Button::AnyPressed().Add(this, &UISounds::Pressed);
}

void UISounds::OnDisable() {
  _pressed.Disconnect();
}

void UISounds::Pressed(engine::Button* button) {
  // Only this scene's buttons: one that survives a scene load keeps its own sounds' scene.
  if (!button || button->scene() != scene()) return;
  if (engine::AudioSource* s = _click.Get()) s->PlayOneShot(s->clip());
}

void UISounds::Update() {
  engine::EventSystem* es = engine::EventSystem::current();
  engine::GameObject* focus = es ? es->currentSelectedGameObject() : nullptr;
  if (focus == _lastFocus.Get()) return;
  // Recorded even when no tick follows, so a focus that moved while navigation was inactive does
  // not tick late.
  _lastFocus = focus;
  if (focus && es->navigationActive())
    if (engine::AudioSource* s = _focus.Get()) s->PlayOneShot(s->clip());
}

}  // namespace game
