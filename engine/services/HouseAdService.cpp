#include "engine/services/HouseAdService.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <tuple>
#include <utility>

#include "engine/audio/Music.h"
#include "engine/core/Application.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/FileService.h"
#include "engine/render/DrawList.h"
#include "engine/render/Font.h"
#include "engine/render/Texture.h"
#include "engine/runtime/Engine.h"

namespace engine {

namespace {

constexpr int CARD_ORDER = 1000000;  // above every other screen-space drawing
// The rounded sprites' corners, in texels (their .png.json files).
constexpr float PANEL_BORDER_TEXELS = 40;
constexpr float ROUND_BORDER_TEXELS = 64;

std::unique_ptr<RewardedAdService>& InstalledService() {
  static std::unique_ptr<RewardedAdService> service;
  return service;
}

HouseAdService* g_house = nullptr;  // the live house service, if it is the installed one

/// Drives the house service from the frame loop; added once, on the first ad.
class HouseAdModule : public EngineModule {
 public:
  HouseAdModule() { installed = true; }
  ~HouseAdModule() override { installed = false; }
  void BeginFrame(uint64_t) override {
    if (g_house) g_house->Tick();
  }
  void Render() override {
    if (g_house) g_house->Draw();
  }
  static inline bool installed = false;
};

// Settings are read at every ad load; a problem with a file is worth one line, not one a game.
void WarnOnce(const std::string& line) {
  static std::set<std::string> said;
  if (said.insert(line).second) Log::Warning("ads", line);
}

void MergeSettings(const std::string& path, HouseAdService::Settings& s) {
  FileReadResult file = FileService::ReadWhole(path, FileService::MAX_SETTINGS_BYTES);
  if (file.status == FileReadResult::Status::Missing) return;
  if (!file) {
    WarnOnce(file.error + "; ignored");
    return;
  }
  nlohmann::json j = nlohmann::json::parse(file.data, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    WarnOnce(path + ": not a JSON object; ignored");
    return;
  }
  auto find = [&](const char* key) -> const nlohmann::json* {
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
  };
  // The value goes into the line, so a file changed to another wrong value is reported again.
  auto wrong = [&](const char* key, const std::string& what) {
    WarnOnce(path + ": " + key + ": " + what + ", not " + j[key].dump() + "; ignored");
  };
  if (const nlohmann::json* v = find("adUnitId")) {
    if (v->is_string())
      s.adUnitId = v->get<std::string>();
    else
      wrong("adUnitId", "expected a string");
  }
  for (auto [key, field] :
       {std::pair{"failToLoad", &s.failToLoad}, std::pair{"failToShow", &s.failToShow}})
    if (const nlohmann::json* v = find(key)) {
      if (v->is_boolean())
        *field = v->get<bool>();
      else
        wrong(key, "expected true or false");
    }
  for (auto [key, field, max] :
       {std::tuple{"durationSec", &s.durationSec, HouseAdService::MAX_DURATION_SEC},
        std::tuple{"loadDelaySec", &s.loadDelaySec, HouseAdService::MAX_LOAD_DELAY_SEC}})
    if (const nlohmann::json* v = find(key)) {
      double d = v->is_number() ? v->get<double>() : -1;
      if (d >= 0 && d <= max)
        *field = static_cast<float>(d);
      else
        wrong(key, "expected seconds from 0 to " + std::to_string(static_cast<int>(max)));
    }
  static const std::set<std::string> known = {"adUnitId",    "failToLoad",   "failToShow",
                                              "durationSec", "loadDelaySec", "comment"};
  for (auto it = j.begin(); it != j.end(); ++it)
    if (!known.count(it.key())) WarnOnce(path + ": " + it.key() + ": unknown field; ignored");
}

}  // namespace

RewardedAdService& RewardedAdService::Instance() {
  auto& s = InstalledService();
  if (!s) s = std::make_unique<HouseAdService>();
  return *s;
}

void RewardedAdService::SetInstance(std::unique_ptr<RewardedAdService> service) {
  InstalledService() = std::move(service);
}

/// One house ad: its state machine and the events waiting for the next tick.
class HouseAdService::HouseAd : public RewardedAd {
 public:
  enum class Phase { Idle, Loading, Loaded, Showing, Closed };

  HouseAd(std::string adUnitId, Settings settings)
      : _adUnitId(std::move(adUnitId)), _settings(std::move(settings)) {}

  void Load() override {
    if (_phase == Phase::Showing || _phase == Phase::Closed) return;  // one ad, one showing
    _phase = Phase::Loading;
    _loadStart = Time::unscaledTime();
  }
  bool IsLoaded() const override { return _phase == Phase::Loaded; }
  void Show() override {
    if (_phase != Phase::Loaded) {
      Queue([this] { OnAdFailedToShow.Invoke("Ad is not ready"); });
      return;
    }
    if (_settings.failToShow) {
      Queue([this] { OnAdFailedToShow.Invoke("House ad could not be shown"); });
      return;
    }
    _phase = Phase::Showing;
    _showStart = Time::unscaledTime();
    Queue([this] { OnAdOpening.Invoke(); });
  }

  void Advance(bool closeClicked) {
    float now = Time::unscaledTime();
    if (_phase == Phase::Loading && now - _loadStart >= _settings.loadDelaySec) {
      if (_settings.failToLoad || _adUnitId.empty()) {
        _phase = Phase::Idle;
        Queue([this] { OnAdFailedToLoad.Invoke("No fill"); });
      } else {
        _phase = Phase::Loaded;
        Queue([this] { OnAdLoaded.Invoke(); });
      }
    }
    if (_phase == Phase::Showing) {
      if (!_rewarded && now - _showStart >= _settings.durationSec) {
        _rewarded = true;
        Queue([this] { OnUserEarnedReward.Invoke(AdReward{"Reward", 1}); });
      } else if (_rewarded && closeClicked) {
        _phase = Phase::Closed;
        Queue([this] { OnAdClosed.Invoke(); });
      }
    }
  }

  /// Runs the waiting events in order; handlers may queue more, which wait for the next tick.
  void Deliver() {
    std::vector<std::function<void()>> events;
    events.swap(_pending);
    for (auto& e : events) e();
  }

  Phase phase() const { return _phase; }
  bool rewarded() const { return _rewarded; }
  float secondsLeft() const {
    float left = _settings.durationSec - (Time::unscaledTime() - _showStart);
    return left > 0 ? left : 0;
  }

 private:
  void Queue(std::function<void()> e) { _pending.push_back(std::move(e)); }

  std::string _adUnitId;
  Settings _settings;
  Phase _phase = Phase::Idle;
  float _loadStart = 0, _showStart = 0;
  bool _rewarded = false;
  std::vector<std::function<void()>> _pending;
};

HouseAdService::HouseAdService() {
  g_house = this;
}

HouseAdService::~HouseAdService() {
  if (g_house == this) g_house = nullptr;
}

HouseAdService::Settings HouseAdService::ReadSettings() {
  Settings s;
  MergeSettings(Application::dataPath() + "/settings/ads.json", s);
  MergeSettings(Application::persistentDataPath() + "/ads.json", s);
  return s;
}

std::shared_ptr<RewardedAd> HouseAdService::Create(const std::string& adUnitId) {
  if (!HouseAdModule::installed) Engine::instance().AddModule(std::make_unique<HouseAdModule>());
  g_house = this;
  auto ad = std::make_shared<HouseAd>(adUnitId, ReadSettings());
  std::erase_if(_ads, [](const std::weak_ptr<HouseAd>& w) { return w.expired(); });
  _ads.push_back(ad);
  return ad;
}

Rect HouseAdService::CloseButtonRect() {
  float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  float half = std::max(24.0f, 0.05f * std::min(w, h));
  Vector2 c{0.92f * w, 0.92f * h};
  return Rect(c.x - half, c.y - half, 2 * half, 2 * half);
}

bool HouseAdService::showing() const {
  for (auto& w : _ads)
    if (auto ad = w.lock(); ad && ad->phase() == HouseAd::Phase::Showing) return true;
  return false;
}

int HouseAdService::secondsLeft() const {
  for (auto& w : _ads)
    if (auto ad = w.lock(); ad && ad->phase() == HouseAd::Phase::Showing)
      return static_cast<int>(std::ceil(ad->secondsLeft()));
  return 0;
}

void HouseAdService::Tick() {
  bool cardUp = showing();
  bool closeClicked = false;
  const Input::FrameState& real = Input::frameState();
  if (cardUp) {
    Rect close = CloseButtonRect();
    for (const Touch& t : Input::touches())
      if (t.phase == TouchPhase::Began && close.Contains(t.position)) closeClicked = true;
    if (Input::GetMouseButtonDown(0) && close.Contains(Input::mousePosition())) closeClicked = true;
    // Enter, Space, Escape or a pad's A, B or Start close it as well. Their presses are told
    // against what was really held a frame ago: the game below only ever sees them stripped.
    auto held = [](const std::vector<std::string>& keys, const char* key) {
      for (const std::string& k : keys)
        if (k.size() == std::strlen(key) && std::equal(k.begin(), k.end(), key, [](char a, char b) {
              return std::tolower(static_cast<unsigned char>(a)) ==
                     std::tolower(static_cast<unsigned char>(b));
            }))
          return true;
      return false;
    };
    for (const char* key : {"Return", "Keypad Enter", "Space", "Escape"})
      if (held(real.keysHeld, key) && !held(_lastKeys, key)) closeClicked = true;
    for (int i = 0; i < 4; ++i) {
      const GamePadState& p = real.pads[i];
      const GamePadState& was = _lastPads[i];
      if ((p.a && !was.a) || (p.b && !was.b) || (p.start && !was.start)) closeClicked = true;
    }
  }
  _lastKeys = real.keysHeld;
  for (int i = 0; i < 4; ++i) _lastPads[i] = real.pads[i];
  // Hold every ad alive while its events run: a handler may drop it.
  // (Its storage is kept from the last frame: the card is asked about every frame.)
  std::vector<std::shared_ptr<HouseAd>> live = std::move(_liveScratch);
  live.clear();
  for (auto& w : _ads)
    if (auto ad = w.lock()) live.push_back(std::move(ad));
  for (auto& ad : live) ad->Advance(closeClicked);
  // The card is modal: the game below sees no pointer while it shows, nor afterwards until
  // the pointer that closed it is lifted (so the click cannot land on a button under it).
  if (cardUp) _swallowPointer = true;
  if (_swallowPointer) {
    const Input::FrameState& now = Input::frameState();
    bool held =
        !now.touches.empty() || now.mouseButtons[0] || now.mouseButtons[1] || now.mouseButtons[2];
    // The keys and pad buttons too: the press that closed the card must not confirm the menu
    // under it.
    held = held || !now.keysHeld.empty();
    for (const GamePadState& p : now.pads)
      held = held || p.a || p.b || p.x || p.y || p.start || p.back || p.leftShoulder ||
             p.rightShoulder || p.dpadUp || p.dpadDown || p.dpadLeft || p.dpadRight;
    if (!cardUp && !held && !showing()) {
      _swallowPointer = false;
    } else {
      Input::FrameState stripped = now;
      stripped.touches.clear();
      for (bool& b : stripped.mouseButtons) b = false;
      stripped.keysHeld.clear();
      stripped.text.clear();
      for (GamePadState& p : stripped.pads) {
        bool connected = p.connected;
        p = GamePadState{};
        p.connected = connected;
      }
      Input::ReplaceFrameState(stripped);
    }
  }
  for (auto& ad : live) ad->Deliver();
  // The ad has its own sound; the game's music waits silently under the card.
  Music::SetMuted(showing());
  live.clear();
  _liveScratch = std::move(live);
}

void HouseAdService::Draw() {
  const HouseAd* shown = nullptr;
  std::shared_ptr<HouseAd> hold;
  for (auto& w : _ads)
    if (auto ad = w.lock(); ad && ad->phase() == HouseAd::Phase::Showing) {
      hold = ad;
      shown = ad.get();
      break;
    }
  if (!shown) return;
  if (!_fontTried) {
    _fontTried = true;
    auto load = [](const char* path, std::shared_ptr<Font>& into) {
      try {
        into = AssetDatabase::Load<Font>(path);
      } catch (const AssetError& e) {
        Log::Warning("ads", std::string("house ad without its type: ") + e.what());
      }
    };
    load("fonts/DejaVuSans.ttf", _font);
    load("fonts/Quicksand-Bold.ttf", _displayFont);
    if (!_displayFont) _displayFont = _font;
    // The card is drawn in the game's own rounded style; without the pictures it is square.
    for (auto [path, into] :
         {std::pair{"art/ui/panel.png", &_panel}, std::pair{"art/ui/button_round.png", &_round},
          std::pair{"art/ninja/ninja_classic.png", &_ninja}}) {
      try {
        *into = AssetDatabase::Load<Texture>(path);
      } catch (const AssetError& e) {
        Log::Warning("ads", std::string("house ad without rounded corners: ") + e.what());
      }
    }
  }
  DrawList& dl = DrawList::Current();
  float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  // Sizes follow the window as the game's own panels do (between its width and its height).
  float unit = std::sqrt((w / 1280.0f) * (h / 720.0f));
  const Color ink(0.12f, 0.1f, 0.14f, 1), navy(0.11f, 0.13f, 0.21f, 1);
  dl.AddQuad(Rect(0, 0, w, h), Color(0.04f, 0.05f, 0.09f, 0.97f), nullptr, CARD_ORDER);
  float cw = std::min(w * 0.9f, 760.0f * unit), ch = std::min(h * 0.7f, 400.0f * unit);
  Rect card(w * 0.5f - cw * 0.5f, h * 0.5f - ch * 0.5f, cw, ch);
  dl.AddNineSlice(card, Color(0.96f, 0.55f, 0.12f, 1), _panel.get(), PANEL_BORDER_TEXELS, 36 * unit,
                  CARD_ORDER + 1);
  auto centred = [&](const Font* font, const std::string& text, int size, bool bold, float topY,
                     Color c, int order) {
    if (!font) return;
    Vector2 m = font->Measure(text, size, bold);
    float room = card.width * 0.9f;
    if (m.x > room && m.x > 0) {  // narrow windows: shrink the line to fit the card
      size = std::max(8, static_cast<int>(size * room / m.x));
      m = font->Measure(text, size, bold);
    }
    dl.AddText(font, size, bold, text, {w * 0.5f - m.x * 0.5f, topY}, c, order);
  };
  // A dark pill at the top of the card names what this is.
  int small = std::max(10, static_cast<int>(22 * unit));
  float pillW = 190 * unit, pillH = 44 * unit;
  Rect pill(w * 0.5f - pillW * 0.5f, card.yMax() - pillH - 22 * unit, pillW, pillH);
  dl.AddNineSlice(pill, navy, _panel.get(), PANEL_BORDER_TEXELS, pillH * 0.5f, CARD_ORDER + 2);
  centred(_font.get(), "HOUSE AD", small, true, pill.yMax() - (pillH - small * 1.15f) * 0.5f,
          Color(1, 1, 1, 1), CARD_ORDER + 3);
  int big = std::max(12, static_cast<int>(48 * unit));
  centred(_displayFont.get(), "Turn the world. Free the ninja.", big, true,
          card.yMax() - 110 * unit, ink, CARD_ORDER + 3);
  if (_ninja && _ninja->height() > 0) {
    float nh = 110 * unit, nw = nh * static_cast<float>(_ninja->width()) / _ninja->height();
    float top = card.yMax() - 110 * unit - big * 1.3f;
    float bottom = card.y + 80 * unit + 14 * unit;
    nh = std::min(nh, top - bottom);
    nw = nh * static_cast<float>(_ninja->width()) / _ninja->height();
    if (nh > 0)
      dl.AddQuad(Rect(w * 0.5f - nw * 0.5f, bottom + (top - bottom - nh) * 0.5f, nw, nh),
                 Color(1, 1, 1, 1), _ninja.get(), CARD_ORDER + 3);
  }
  std::string line =
      shown->rewarded()
          ? "Reward earned: close to continue"
          : "Reward in " + std::to_string(static_cast<int>(std::ceil(shown->secondsLeft())));
  centred(_displayFont.get(), line, std::max(10, static_cast<int>(30 * unit)), true,
          card.y + 80 * unit, ink, CARD_ORDER + 3);
  if (shown->rewarded()) {
    Rect close = CloseButtonRect();
    dl.AddNineSlice(close, Color(1, 1, 1, 1), _round.get(), ROUND_BORDER_TEXELS, close.width * 0.5f,
                    CARD_ORDER + 4);
    Rect inner(close.x + 3, close.y + 3, close.width - 6, close.height - 6);
    dl.AddNineSlice(inner, navy, _round.get(), ROUND_BORDER_TEXELS, inner.width * 0.5f,
                    CARD_ORDER + 5);
    if (_font) {
      int size = std::max(10, static_cast<int>(close.height * 0.55f));
      Vector2 m = _font->Measure("X", size, true);
      dl.AddText(_font.get(), size, true, "X",
                 {close.center().x - m.x * 0.5f, close.center().y + m.y * 0.5f}, Color(1, 1, 1, 1),
                 CARD_ORDER + 6);
    }
  }
}

}  // namespace engine
