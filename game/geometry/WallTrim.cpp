#include "game/geometry/WallTrim.h"
#include "engine/core/Polygon2D.h"

#include <algorithm>
#include <cmath>

namespace game {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr float EPS = 1e-3f;

Color Mix(Color a, Color b, float t) {
  return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.0f);
}

float Luminance(Color c) {
  return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

float Cross(Vector2 a, Vector2 b) {
  return a.x * b.y - a.y * b.x;
}

Vector2 Normalised(Vector2 v) {
  float len = std::sqrt(v.x * v.x + v.y * v.y);
  return len > 0 ? Vector2{v.x / len, v.y / len} : Vector2{0, 0};
}

float SignedArea(const std::vector<Vector2>& p) {
  float a = 0;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) a += Cross(p[j], p[i]);
  return a * 0.5f;
}

float DistanceToSegment(Vector2 p, Vector2 a, Vector2 b) {
  Vector2 ab{b.x - a.x, b.y - a.y}, ap{p.x - a.x, p.y - a.y};
  float len2 = ab.x * ab.x + ab.y * ab.y;
  float t = len2 > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / len2, 0.0f, 1.0f) : 0.0f;
  float dx = ap.x - ab.x * t, dy = ap.y - ab.y * t;
  return std::sqrt(dx * dx + dy * dy);
}

bool Inside(Vector2 p, const std::vector<Vector2>& poly) {
  return engine::Polygon2D::Contains(poly, p);
}

void Quad(WallTrim::MeshData& out, Vector2 a, Vector2 b, Vector2 c, Vector2 d, Color col) {
  int base = static_cast<int>(out.vertices.size());
  for (Vector2 p : {a, b, c, d}) {
    out.vertices.push_back({p.x, p.y, 0});
    out.colors.push_back(col);
  }
  for (int i : {0, 1, 2, 0, 2, 3}) out.triangles.push_back(base + i);
}

/// The outline moved inward by `d` at every corner (mitred, the mitre capped at 3d for sharp
/// corners), for a counter-clockwise outline. Next to a cut face the corner slides along that
/// face instead, so the rim ends flush with the chamber's box rather than in a notch.
std::vector<Vector2> Inset(const std::vector<Vector2>& p, const std::vector<bool>& cut, float d) {
  size_t n = p.size();
  std::vector<Vector2> out(n);
  for (size_t i = 0; i < n; ++i) {
    size_t before = (i + n - 1) % n;  // the edge that ends here; edge i starts here
    Vector2 prev = p[before], cur = p[i], next = p[(i + 1) % n];
    Vector2 e0 = Normalised({cur.x - prev.x, cur.y - prev.y});
    Vector2 e1 = Normalised({next.x - cur.x, next.y - cur.y});
    Vector2 n0{-e0.y, e0.x}, n1{-e1.y, e1.x};  // inward: the interior lies to the left
    auto slide = [&](Vector2 along, Vector2 normal) -> Vector2 {
      float k = along.x * normal.x + along.y * normal.y;
      if (std::fabs(k) < 0.2f) return {cur.x + normal.x * d, cur.y + normal.y * d};
      return {cur.x + along.x * d / k, cur.y + along.y * d / k};
    };
    if (cut[i] && !cut[before]) {
      out[i] = slide(e1, n0);
      continue;
    }
    if (cut[before] && !cut[i]) {
      out[i] = slide(e0, n1);
      continue;
    }
    Vector2 m = Normalised({n0.x + n1.x, n0.y + n1.y});
    float cosHalf = m.x * n1.x + m.y * n1.y;
    float len = cosHalf > 1.0f / 3.0f ? d / cosHalf : 3.0f * d;
    out[i] = {cur.x + m.x * len, cur.y + m.y * len};
  }
  return out;
}

}  // namespace

WallTrim::Style WallTrim::ForTheme(Color background, Color fill) {
  Style s;
  const Color inside = InteriorFor(background);
  // The rim keeps the theme's hue, lightened until it stands out from the room it faces. On
  // a pale theme no lighter tint can do that; there the dark wall itself carries the edge and
  // the rim is a highlight along it.
  s.rim = Mix(background, Color::white(), 0.6f);
  for (float t = 0.45f; t <= 1.0001f; t += 0.05f) {
    Color light = Mix(background, Color::white(), t);
    if (Contrast(light, inside) >= MIN_EDGE_CONTRAST) {
      s.rim = light;
      break;
    }
  }
  s.shade = Mix(fill, Color::black(), 0.4f);
  s.pattern = Mix(fill, s.rim, 0.13f);
  return s;
}

double WallTrim::Contrast(Color a, Color b) {
  auto linear = [](float c) {
    return c <= 0.03928f ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  auto lum = [&](Color c) {
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
  };
  double x = lum(a), y = lum(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

Color WallTrim::InteriorFor(Color background) {
  Color c = Luminance(background) < 0.3f ? Mix(background, Color::white(), 0.1f)
                                         : Mix(background, Color::black(), 0.13f);
  c.a = 1.0f;
  return c;
}

bool WallTrim::OnBoxEdge(Vector2 a, Vector2 b, const engine::Rect& box) {
  auto on = [&](float u, float v, float edge) {
    return std::fabs(u - edge) < EPS && std::fabs(v - edge) < EPS;
  };
  return on(a.x, b.x, box.xMin()) || on(a.x, b.x, box.xMax()) || on(a.y, b.y, box.yMin()) ||
         on(a.y, b.y, box.yMax());
}

void WallTrim::Build(const std::vector<std::vector<Vector2>>& paths, Vector2 offset,
                     const engine::Rect& box, Vector2 grid, const Style& style, MeshData& out) {
  std::vector<std::vector<Vector2>> outlines;
  for (const auto& path : paths) {
    if (path.size() < 3) continue;
    std::vector<Vector2> p;
    for (Vector2 v : path) p.push_back({v.x + offset.x, v.y + offset.y});
    if (SignedArea(p) < 0) std::reverse(p.begin(), p.end());
    outlines.push_back(std::move(p));
  }
  // Which faces lie on the chamber's box (no rim there, no clearance for the pattern), and each
  // outline's height: a cell outside it in y cannot be inside it.
  std::vector<std::vector<bool>> cuts;
  std::vector<std::pair<float, float>> spans;
  for (const auto& p : outlines) {
    size_t n = p.size();
    std::vector<bool> cut(n);
    for (size_t i = 0; i < n; ++i) cut[i] = OnBoxEdge(p[i], p[(i + 1) % n], box);
    cuts.push_back(std::move(cut));
    auto [lo, hi] =
        std::minmax_element(p.begin(), p.end(), [](Vector2 u, Vector2 v) { return u.y < v.y; });
    spans.emplace_back(lo->y, hi->y);
  }
  for (size_t k = 0; k < outlines.size(); ++k) {
    const auto& p = outlines[k];
    const std::vector<bool>& cut = cuts[k];
    size_t n = p.size();
    std::vector<Vector2> rim = Inset(p, cut, style.rimWidth);
    std::vector<Vector2> shade = Inset(p, cut, style.rimWidth + style.shadeWidth);
    for (size_t i = 0; i < n; ++i) {
      size_t j = (i + 1) % n;
      if (cut[i]) continue;
      Quad(out, p[i], p[j], rim[j], rim[i], style.rim);
      Quad(out, rim[i], rim[j], shade[j], shade[i], style.shade);
    }
  }
  // The pattern: a diamond on every other cell, clear of the rimmed faces.
  float r = style.dotRadius;
  float x0 = std::floor(box.xMin() - grid.x) + grid.x,
        y0 = std::floor(box.yMin() - grid.y) + grid.y;
  for (float y = y0 + 0.5f; y < box.yMax(); y += 1.0f) {
    const long long row = std::llround(y - grid.y - 0.5f);
    for (float x = x0 + 0.5f; x < box.xMax(); x += 1.0f) {
      long long cell = std::llround(x - grid.x - 0.5f) + row;
      if (cell % 2 != 0) continue;
      Vector2 c{x, y};
      // Most cells lie outside every outline: those need no look at the faces' clearance.
      bool inside = false, clear = true;
      for (size_t k = 0; k < outlines.size() && !inside; ++k)
        inside = y >= spans[k].first && y <= spans[k].second && Inside(c, outlines[k]);
      if (!inside) continue;
      for (size_t k = 0; k < outlines.size() && clear; ++k) {
        const auto& p = outlines[k];
        for (size_t i = 0, n = p.size(); i < n && clear; ++i) {
          size_t j = (i + 1) % n;
          if (!cuts[k][i] && DistanceToSegment(c, p[i], p[j]) < style.dotClearance) clear = false;
        }
      }
      if (clear) Quad(out, {x, y - r}, {x + r, y}, {x, y + r}, {x - r, y}, style.pattern);
    }
  }
}

}  // namespace game
