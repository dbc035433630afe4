/*
 * Turns asset files on disk into textures, sprites, fonts, materials and sprite frame sets, each
 * handed back as a type-erased shared pointer, or as null with the reason in `error`. The JSON
 * readers throw on a bad value, and a catch around the whole parse turns the exception into that
 * text, so a half-read object is not returned. Sprites, materials and frame sets fetch what they
 * refer to through the asset database by relative path, so one load can set off others, and a
 * failure there fails the outer load too.
 */
#include "engine/render/RenderAssets.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/AssetDatabase.h"
#include "engine/platform/FileService.h"
#include "engine/render/Font.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrames.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

using nlohmann::json;

// Reads a JSON number as a float; `field` serves only to start the error text. It throws, so it
// must be called inside a try block that catches std::exception, as the loaders here do.
float Number(const json& j, const char* field) {
  if (!j.is_number()) throw std::runtime_error(std::string(field) + ": expected a number");
  double d = j.get<double>();
  // Tested as a double before the cast: 1e39 is a valid double but above the float maximum of
  // about 3.4e38, and converting it would be undefined. The negated comparison also refuses NaN,
  // which a plain `>` would let through.
  if (!(std::fabs(d) <= std::numeric_limits<float>::max()))
    throw std::runtime_error(std::string(field) + ": number out of range");
  return static_cast<float>(d);
}

/// The text of a settings file beside or of an asset, within the cap; false with `error`
/// ("cannot open <what> file", or why it cannot be read) otherwise.
bool ReadText(const std::string& full, const char* what, std::string& text, std::string& error) {
  FileReadResult r = FileService::ReadWhole(full, FileService::MAX_DOCUMENT_BYTES);
  if (r) {
    text = std::move(r.data);
    return true;
  }
  if (r.status == FileReadResult::Status::Missing)
    error = std::string("cannot open ") + what + " file";
  else if (r.status == FileReadResult::Status::TooLarge)
    error = std::string(what) + " file larger than " +
            std::to_string(FileService::MAX_DOCUMENT_BYTES) + " bytes";
  else
    error = r.error;
  return false;
}

/// The sidecar "<png>.json" with pixels per unit, pivot, border and rect (all optional).
bool ApplySidecar(const std::string& full, const std::string& rel, Texture& tex, Rect& rect,
                  Vector2& pivot, float& ppu, SpriteBorder& border, std::string& error) {
  // The suffix is added to the whole name, not swapped for the extension: "hero.png" has
  // "hero.png.json".
  std::string side = full + ".json";
  std::error_code ec;
  // No sidecar is a success that leaves the caller's defaults in place. With `ec` passed, a failed
  // lookup does not throw but counts as no sidecar, whereas a file that exists and cannot be read
  // is an error.
  if (!std::filesystem::exists(side, ec)) return true;
  std::string text;
  if (!ReadText(side, "sidecar", text, error)) {
    error = rel + ".json: " + error;
    return false;
  }
  try {
    json j = json::parse(text);
    if (!j.is_object()) throw std::runtime_error("expected an object");
    // The library's default object keeps its keys sorted, so fields arrive in alphabetical order,
    // not in the order of the file.
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& k = it.key();
      const json& v = it.value();
      if (k == "pixelsPerUnit") {
        ppu = Number(v, "pixelsPerUnit");
        if (ppu <= 0) throw std::runtime_error("pixelsPerUnit: must be above 0");
      } else if (k == "pivot") {
        if (!v.is_array() || v.size() != 2) throw std::runtime_error("pivot: expected [x, y]");
        pivot = {Number(v[0], "pivot"), Number(v[1], "pivot")};
      } else if (k == "border") {
        if (!v.is_array() || v.size() != 4)
          throw std::runtime_error("border: expected [left, bottom, right, top]");
        // Only stored here, with the limits tested after the loop against the final rect, or the
        // full image when no rect is given. For a rect 32 wide, left 20 and right 12 pass; left 20
        // and right 13 do not.
        border = {Number(v[0], "border"), Number(v[1], "border"), Number(v[2], "border"),
                  Number(v[3], "border")};
      } else if (k == "rect") {
        if (!v.is_array() || v.size() != 4) throw std::runtime_error("rect: expected [x, y, w, h]");
        rect = {Number(v[0], "rect"), Number(v[1], "rect"), Number(v[2], "rect"),
                Number(v[3], "rect")};
        // Touching the far edge is allowed: in an image 64 wide, x 32 with width 32 ends at 64 and
        // passes, while x 40 with width 32 ends at 72 and is refused.
        if (rect.x < 0 || rect.y < 0 || rect.width <= 0 || rect.height <= 0 ||
            rect.xMax() > tex.width() || rect.yMax() > tex.height())
          throw std::runtime_error("rect: outside the image");
      } else if (k == "filter") {
        // A value that is not a string matches neither name and ends in the same error. The mode
        // is set on the texture itself, so it holds for whatever else draws with that texture
        // object.
        std::string f = v.is_string() ? v.get<std::string>() : "";
        if (f == "Point")
          tex.SetFilterMode(Texture::FilterMode::Point);
        else if (f == "Bilinear")
          tex.SetFilterMode(Texture::FilterMode::Bilinear);
        else
          throw std::runtime_error("filter: expected \"Point\" or \"Bilinear\"");
      } else if (k != "comment") {
        throw std::runtime_error(k + ": unknown field");
      }
    }
    // Checked once every field is read, since the rect may come after the border. Slices
    // wider than the picture would reach outside it and overflow the drawing's sizes.
    if (!(border.left >= 0 && border.right >= 0 && border.bottom >= 0 && border.top >= 0) ||
        border.left + border.right > rect.width || border.bottom + border.top > rect.height)
      throw std::runtime_error(
          "border: expected [left, bottom, right, top] from 0, within the sprite's " +
          std::to_string(static_cast<int>(rect.width)) + "x" +
          std::to_string(static_cast<int>(rect.height)) + " pixels");
  } catch (const std::exception& e) {
    error = rel + ".json: " + e.what();
    return false;
  }
  return true;
}

}  // namespace

std::shared_ptr<void> RenderAssets::LoadTexture(const std::string& full, const std::string& rel,
                                                std::string& error) {
  return Texture::LoadPng(full, error, Texture::decodeOnLoad());
}

std::shared_ptr<void> RenderAssets::LoadSprite(const std::string& full, const std::string& rel,
                                               std::string& error) {
  // The sprite shares the texture asset, so a texture and a sprite of one file are one upload.
  std::shared_ptr<Texture> tex;
  try {
    tex = AssetDatabase::Load<Texture>(rel);
  } catch (const AssetError& e) {
    error = "cannot open image file";
    std::string what = e.what();
    // Keeps only what follows the last ": ", so "hero.png: not a readable PNG: the file ends
    // early" becomes "the file ends early". A message without that separator is replaced by the
    // general text above.
    auto at = what.rfind(": ");
    if (at != std::string::npos) error = what.substr(at + 2);
    return nullptr;
  }
  // These defaults must be set before the sidecar is read, because it overwrites just the fields
  // it names.
  Rect rect(0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height()));
  Vector2 pivot{0.5f, 0.5f};
  float ppu = Sprite::DEFAULT_PIXELS_PER_UNIT;
  SpriteBorder border;
  if (!ApplySidecar(full, rel, *tex, rect, pivot, ppu, border, error)) return nullptr;
  auto s = Sprite::Create(tex, rect, pivot, ppu, border);
  s->SetName(rel);
  return s;
}

std::shared_ptr<void> RenderAssets::LoadFont(const std::string& full, const std::string& rel,
                                             std::string& error) {
  return Font::Load(full, error);
}

std::shared_ptr<void> RenderAssets::LoadMaterial(const std::string& full, const std::string& rel,
                                                 std::string& error) {
  std::string text;
  if (!ReadText(full, "material", text, error)) return nullptr;
  auto m = std::make_shared<Material>(rel);
  try {
    json j = json::parse(text);
    if (!j.is_object()) throw std::runtime_error("expected an object");
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& k = it.key();
      const json& v = it.value();
      if (k == "color") {
        if (!v.is_array() || (v.size() != 3 && v.size() != 4))
          throw std::runtime_error("color: expected [r, g, b, a]");
        // Three numbers give an opaque colour, since alpha falls back to 1.
        m->SetColor(Color(Number(v[0], "color"), Number(v[1], "color"), Number(v[2], "color"),
                          v.size() == 4 ? Number(v[3], "color") : 1.0f));
      } else if (k == "texture") {
        // An explicit null is accepted and means the same as leaving the field out.
        if (v.is_null()) continue;
        if (!v.is_string()) throw std::runtime_error("texture: expected a path or null");
        try {
          m->SetMainTexture(AssetDatabase::Load<Texture>(v.get<std::string>()));
        } catch (const AssetError& e) {
          // Rethrown with the field's name in front, for the outer catch to put into `error`.
          throw std::runtime_error(std::string("texture: ") + e.what());
        }
      } else if (k == "name") {
        if (!v.is_string()) throw std::runtime_error("name: expected a string");
        m->SetName(v.get<std::string>());
      } else if (k != "comment") {
        throw std::runtime_error(k + ": unknown field");
      }
    }
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
  return m;
}

std::shared_ptr<void> RenderAssets::LoadSpriteFrames(const std::string& full,
                                                     const std::string& rel, std::string& error) {
  std::string text;
  if (!ReadText(full, "frames", text, error)) return nullptr;
  auto set = std::make_shared<SpriteFrames>();
  // Loads one sprite for a field. `field` is the full path to the value, such as
  // "states.run.frames", so the message shows which state holds the bad entry.
  auto sprite = [](const json& v, const std::string& field) {
    if (!v.is_string()) throw std::runtime_error(field + ": expected a sprite path");
    try {
      return AssetDatabase::Load<Sprite>(v.get<std::string>());
    } catch (const AssetError& e) {
      throw std::runtime_error(field + ": " + e.what());
    }
  };
  try {
    json j = json::parse(text);
    if (!j.is_object()) throw std::runtime_error("expected an object");
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& k = it.key();
      const json& v = it.value();
      if (k == "sprite") {
        set->SetSprite(sprite(v, "sprite"));
      } else if (k == "states") {
        if (!v.is_object()) throw std::runtime_error("states: expected an object");
        for (auto st = v.begin(); st != v.end(); ++st) {
          std::string at = "states." + st.key();
          if (!st->is_object()) throw std::runtime_error(at + ": expected an object");
          SpriteFrames::Animation a;
          for (auto f = st->begin(); f != st->end(); ++f) {
            if (f.key() == "frames") {
              if (!f->is_array() || f->empty())
                throw std::runtime_error(at + ".frames: expected a list of sprite paths");
              // Frames keep the order of the list, and one that fails to load rejects the whole
              // set.
              for (const json& frame : *f) a.frames.push_back(sprite(frame, at + ".frames"));
            } else if (f.key() == "fps" || f.key() == "framesPerUnit") {
              float rate = Number(f.value(), (at + "." + f.key()).c_str());
              // `Number` has already refused values that are not finite, so in effect this stops
              // negative rates; 0 is accepted.
              if (!std::isfinite(rate) || rate < 0)
                throw std::runtime_error(at + "." + f.key() + ": must be 0 or above");
              (f.key() == "fps" ? a.fps : a.framesPerUnit) = rate;
            } else {
              // Unlike the top level, a state does not accept a "comment" field.
              throw std::runtime_error(at + "." + f.key() + ": unknown field");
            }
          }
          // Catches a state with no "frames" field at all, such as one holding only "fps"; an
          // empty list was refused above.
          if (a.frames.empty()) throw std::runtime_error(at + ".frames: missing");
          set->AddState(st.key(), std::move(a));
        }
      } else if (k != "comment") {
        throw std::runtime_error(k + ": unknown field");
      }
    }
    // The single sprite is required even when states are given, while "states" may be left out.
    if (!set->sprite()) throw std::runtime_error("sprite: missing");
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
  return set;
}

}  // namespace engine
