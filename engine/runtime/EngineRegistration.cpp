// The engine's registration list: everything the engine makes known at start, in the order it
// starts. The game's list (game/GameRegistration.cpp) follows this one.

#include "engine/runtime/EngineRegistration.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/core/Transform.h"
#include "engine/input/InputRecorder.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/platform/FileService.h"
#include "engine/platform/sdl/PlatformBootstrap.h"
#include "engine/platform/web/WebPage.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrames.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/demo/DemoLabel.h"
#include "engine/render/demo/DemoMover.h"
#include "engine/runtime/Registry.h"
#include "engine/services/DailyRewardBadge.h"
#include "engine/services/DailyRewardScreen.h"
#include "engine/services/DeviceIdentity.h"
#include "engine/services/EmbeddedBackendTransport.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FocusHighlight.h"
#include "engine/ui/FocusScope.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIAction.h"

namespace engine {

void RegisterEngine(Registry& r) {
  // Assets, before anything can load a scene.
  r.AssetLoader(Texture::AssetKind, &RenderAssets::LoadTexture);
  r.AssetLoader(Sprite::AssetKind, &RenderAssets::LoadSprite);
  r.AssetLoader(Font::AssetKind, &RenderAssets::LoadFont);
  r.AssetLoader(Material::AssetKind, &RenderAssets::LoadMaterial);
  r.AssetLoader(SpriteFrames::AssetKind, &RenderAssets::LoadSpriteFrames);
  r.AssetLoader(AudioClip::AssetKind, &AudioClip::LoadAsset);

  // Component types of the scene files.
  r.Component<Transform>();

  r.Component<Rigidbody2D>();
  r.Component<Collider2D>();
  r.Component<BoxCollider2D>();
  r.Component<CircleCollider2D>();
  r.Component<PolygonCollider2D>();

  r.Component<Camera>();
  r.Component<Renderer>();
  r.Component<SpriteRenderer>();
  r.Component<MeshFilter>();
  r.Component<MeshRenderer>();
  r.Component<ParticleSystem>();
  r.Component<DemoLabel>();
  r.Component<DemoMover>();

  r.Component<AudioSource>().Method("Play", &AudioSource::Play);

  r.Component<RectTransform>();
  r.Component<Canvas>();
  r.Component<RectMask2D>();
  r.Component<Graphic>();
  r.Component<Image>();
  r.Component<RawImage>();
  r.Component<Text>().Method("set_text", &Text::SetText);
  r.Component<Selectable>().Method("set_interactable", &Selectable::SetInteractable);
  r.Component<Button>().Method("Press", &Button::Press);
  r.Component<Scrollbar>().Method("set_value", &Scrollbar::SetValue);
  r.Component<ScrollRect>()
      .Method("set_verticalNormalizedPosition", &ScrollRect::SetVerticalNormalizedPosition)
      .Method("set_horizontalNormalizedPosition", &ScrollRect::SetHorizontalNormalizedPosition);
  r.Component<InputField>()
      .Method("set_text", &InputField::SetText)
      .Method("ActivateInputField", &InputField::ActivateInputField)
      .Method("DeactivateInputField", &InputField::DeactivateInputField);
  r.Component<EventSystem>();
  r.Component<Slider>().Method("set_value", &Slider::SetValue);
  r.Component<Toggle>().Method("set_isOn", &Toggle::SetIsOn);
  r.Component<FocusScope>();
  r.Component<FocusHighlight>();

  r.Component<DailyRewardBadge>();
  r.Component<DailyRewardScreen>()
      .Method("Claim", &DailyRewardScreen::Claim)
      .Method("Refresh", &DailyRewardScreen::Refresh);

  // Methods every scene may call on any object or component.
  r.Method("GameObject", "SetActive", UIArgType::Bool,
           [](Object* o, const UIArg& a) { static_cast<GameObject*>(o)->SetActive(a.boolValue); });
  r.Method("Component", "set_enabled", UIArgType::Bool,
           [](Object* o, const UIArg& a) { static_cast<Component*>(o)->SetEnabled(a.boolValue); });

  // Checks of every loaded scene and template.
  r.SceneCheck(&Canvas::CheckRectTransforms);
  r.SceneCheck(&UIAction::CheckAuthored);

  // Start-up: the window or offscreen target, input and the replay, drawing, sound. In a
  // browser the page's ties come first, so the console has the platform's lines too.
#if defined(__EMSCRIPTEN__)
  r.StartUp("web page", &WebPage::Setup);
#endif
  // What interrupted saves of the engine's own files left in the data folder (the preferences
  // sweep theirs as they load, the save store its own).
  r.StartUp("stale temporaries", [](const Options&) {
    const std::string& folder = Application::persistentDataPath();
    // Older builds wrote these through "device_id.tmp.<pid>" and "backend_secret.tmp".
    FileService::RemoveStaleTemporaries(
        folder + "/" + DeviceIdentity::DEVICE_ID_FILE,
        {std::string(DeviceIdentity::DEVICE_ID_FILE) + ".tmp.<pid>"});
    FileService::RemoveStaleTemporaries(
        folder + "/" + EmbeddedBackendTransport::SECRET_FILE,
        {std::string(EmbeddedBackendTransport::SECRET_FILE) + ".tmp"});
    return -1;
  });
  r.StartUp("platform", &PlatformBootstrap::Setup);

  // At exit: preferences that the last save could not write, a recorded run that was lost.
  r.ExitCheck("prefs", [] {
    return Prefs::dirty() ? "the preferences were not saved: " + Prefs::lastSaveError()
                          : std::string();
  });
  r.ExitCheck("record", [] { return InputRecorder::writeError(); });
}

}  // namespace engine
