#include "engine/physics/ConvexDecomposition.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace engine {

namespace {

// Box2D's own tolerances (b2_linearSlop and the welding distance of b2PolygonShape::Set),
// repeated here so this file needs no Box2D header.
constexpr float LINEAR_SLOP = 0.005f;
constexpr float WELD_DISTANCE = 0.5f * LINEAR_SLOP;
// Smallest area handed to Box2D; its centroid code asserts on areas near FLT_EPSILON.
constexpr float MIN_AREA = 1e-6f;

struct P2 {
  double x, y;
};
P2 operator-(P2 a, P2 b) {
  return {a.x - b.x, a.y - b.y};
}
double Cross(P2 a, P2 b) {
  return a.x * b.y - a.y * b.x;
}
double Dist2(P2 a, P2 b) {
  double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}
/// Turn at b on the way a -> b -> c (positive: left turn).
double Turn(P2 a, P2 b, P2 c) {
  return Cross(b - a, c - b);
}

bool Finite(Vector2 v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}

double Area(const std::vector<P2>& p) {
  double a = 0;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) a += Cross(p[j], p[i]);
  return a * 0.5;
}

/// Drops repeated points and points on the line through their neighbours (spikes included)
/// until none is left; `tol` is a distance.
void CleanRing(std::vector<P2>& p, double tol) {
  double tol2 = tol * tol;
  std::vector<P2> out;
  out.reserve(p.size());
  for (const P2& q : p)
    if (out.empty() || Dist2(q, out.back()) > tol2) out.push_back(q);
  while (out.size() > 1 && Dist2(out.back(), out.front()) <= tol2) out.pop_back();
  p.swap(out);
  bool changed = true;
  while (changed && p.size() >= 3) {
    changed = false;
    for (size_t i = 0; i < p.size() && p.size() >= 3;) {
      const P2& a = p[(i + p.size() - 1) % p.size()];
      const P2& b = p[i];
      const P2& c = p[(i + 1) % p.size()];
      double ac2 = Dist2(a, c);
      // Distance of b from the line a-c; a point that doubles back onto a is a spike.
      bool flat = ac2 <= tol2 ? true : std::fabs(Cross(c - a, b - a)) <= tol * std::sqrt(ac2);
      if (flat) {
        p.erase(p.begin() + static_cast<long>(i));
        changed = true;
      } else {
        ++i;
      }
    }
  }
}

bool InsideOrOn(P2 a, P2 b, P2 c, P2 p) {
  return Cross(b - a, p - a) >= 0 && Cross(c - b, p - b) >= 0 && Cross(a - c, p - c) >= 0;
}

/// Ear clipping of a counter-clockwise ring; only reflex corners can lie inside an ear.
void EarClip(const std::vector<P2>& p, double eps, double tol2,
             std::vector<std::array<int, 3>>& tris) {
  int n = static_cast<int>(p.size());
  std::vector<int> prev(n), next(n);
  std::vector<char> reflex(n), removed(n, 0);
  std::vector<int> reflexList;
  for (int i = 0; i < n; ++i) {
    prev[i] = (i + n - 1) % n;
    next[i] = (i + 1) % n;
  }
  auto convex = [&](int i) { return Turn(p[prev[i]], p[i], p[next[i]]) > eps; };
  for (int i = 0; i < n; ++i) {
    reflex[i] = !convex(i);
    if (reflex[i]) reflexList.push_back(i);
  }
  auto isEar = [&](int i) {
    if (!convex(i)) return false;
    P2 a = p[prev[i]], b = p[i], c = p[next[i]];
    for (int r : reflexList) {
      if (removed[r] || !reflex[r] || r == prev[i] || r == i || r == next[i]) continue;
      P2 q = p[r];
      if (Dist2(q, a) <= tol2 || Dist2(q, c) <= tol2) continue;  // a touching corner
      if (InsideOrOn(a, b, c, q)) return false;
    }
    return true;
  };
  auto clip = [&](int i, bool emit) {
    if (emit) tris.push_back({prev[i], i, next[i]});
    int a = prev[i], c = next[i];
    next[a] = c;
    prev[c] = a;
    removed[i] = 1;
    if (reflex[a] && convex(a)) reflex[a] = 0;
    if (reflex[c] && convex(c)) reflex[c] = 0;
  };
  int remaining = n;
  int cursor = 0;
  while (remaining > 3) {
    int found = -1;
    int i = cursor;
    for (int k = 0; k < remaining; ++k, i = next[i])
      if (isEar(i)) {
        found = i;
        break;
      }
    if (found < 0) {
      // Not a simple outline (it touches or crosses itself): cut the sharpest convex corner
      // anyway, or drop the flattest corner, so the loop always ends.
      int best = -1;
      double bestTurn = -1e300;
      i = cursor;
      for (int k = 0; k < remaining; ++k, i = next[i]) {
        double t = Turn(p[prev[i]], p[i], p[next[i]]);
        if (t > bestTurn) {
          bestTurn = t;
          best = i;
        }
      }
      found = best;
      cursor = next[found];
      clip(found, bestTurn > eps);
    } else {
      cursor = next[found];
      clip(found, true);
    }
    --remaining;
  }
  int a = cursor, b = next[a], c = next[b];
  if (Turn(p[a], p[b], p[c]) > eps) tris.push_back({a, b, c});
}

/// Greedy Hertel-Mehlhorn: removes diagonals between pieces while the union stays convex and
/// small enough.
void MergePieces(const std::vector<P2>& p, const std::vector<std::array<int, 3>>& tris, double eps,
                 std::vector<std::vector<int>>& pieces) {
  size_t nt = tris.size();
  pieces.assign(nt, {});
  for (size_t t = 0; t < nt; ++t) pieces[t] = {tris[t][0], tris[t][1], tris[t][2]};
  std::vector<size_t> parent(nt);
  for (size_t t = 0; t < nt; ++t) parent[t] = t;
  auto find = [&](size_t t) {
    while (parent[t] != t) t = parent[t] = parent[parent[t]];
    return t;
  };
  struct EdgeRef {
    uint64_t key;
    uint32_t tri;
  };
  std::vector<EdgeRef> edges;
  edges.reserve(nt * 3);
  for (size_t t = 0; t < nt; ++t)
    for (int k = 0; k < 3; ++k) {
      uint32_t u = static_cast<uint32_t>(tris[t][k]),
               v = static_cast<uint32_t>(tris[t][(k + 1) % 3]);
      uint64_t key = (static_cast<uint64_t>(std::min(u, v)) << 32) | std::max(u, v);
      edges.push_back({key, static_cast<uint32_t>(t)});
    }
  std::sort(edges.begin(), edges.end(), [](const EdgeRef& a, const EdgeRef& b) {
    return a.key != b.key ? a.key < b.key : a.tri < b.tri;
  });
  std::vector<int> merged;
  for (size_t e = 0; e + 1 < edges.size(); ++e) {
    if (edges[e].key != edges[e + 1].key) continue;
    size_t P = find(edges[e].tri), Q = find(edges[e + 1].tri);
    ++e;
    if (P == Q) continue;
    std::vector<int>& pp = pieces[P];
    std::vector<int>& qq = pieces[Q];
    if (pp.size() + qq.size() - 2 > static_cast<size_t>(ConvexDecomposition::MAX_VERTICES))
      continue;
    int u = static_cast<int>(edges[e].key >> 32), v = static_cast<int>(edges[e].key & 0xffffffffu);
    // Orient the shared edge as it runs in P (x -> y); Q runs it y -> x.
    size_t np = pp.size(), nq = qq.size();
    size_t ip = np;
    for (size_t k = 0; k < np; ++k) {
      int a = pp[k], b = pp[(k + 1) % np];
      if ((a == u && b == v) || (a == v && b == u)) {
        ip = k;
        break;
      }
    }
    if (ip == np) continue;
    int x = pp[ip], y = pp[(ip + 1) % np];
    size_t iq = nq;
    for (size_t k = 0; k < nq; ++k)
      if (qq[k] == y && qq[(k + 1) % nq] == x) {
        iq = k;
        break;
      }
    if (iq == nq) continue;
    // merged = y .. (around P) .. x, then Q after x up to before y.
    merged.clear();
    for (size_t k = 0; k < np; ++k) merged.push_back(pp[(ip + 1 + k) % np]);
    for (size_t k = 2; k < nq; ++k) merged.push_back(qq[(iq + k) % nq]);
    size_t m = merged.size();
    size_t posX = np - 1;  // x is the last vertex taken from P
    auto turnAt = [&](size_t i) {
      return Turn(p[merged[(i + m - 1) % m]], p[merged[i]], p[merged[(i + 1) % m]]);
    };
    if (turnAt(0) < -eps || turnAt(posX) < -eps) continue;
    pp.swap(merged);
    qq.clear();
    parent[Q] = P;
  }
}

}  // namespace

float ConvexDecomposition::SignedArea(const std::vector<Vector2>& polygon) {
  if (polygon.size() < 3) return 0.0f;
  double a = 0;
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++)
    a += static_cast<double>(polygon[j].x) * polygon[i].y -
         static_cast<double>(polygon[i].x) * polygon[j].y;
  return static_cast<float>(a * 0.5);
}

bool ConvexDecomposition::Split(const std::vector<Vector2>& outline,
                                std::vector<std::vector<Vector2>>& pieces) {
  pieces.clear();
  if (outline.size() < 3) return false;
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  for (Vector2 v : outline) {
    if (!Finite(v)) return false;
    minX = std::min(minX, static_cast<double>(v.x));
    maxX = std::max(maxX, static_cast<double>(v.x));
    minY = std::min(minY, static_cast<double>(v.y));
    maxY = std::max(maxY, static_cast<double>(v.y));
  }
  double size = std::max(maxX - minX, maxY - minY);
  if (!(size > 0)) return false;
  // Tolerances relative to the outline's size, so the split does not depend on units; the
  // physics engine's absolute limits are applied per piece by CleanConvex.
  double tol = size * 1e-6;
  std::vector<P2> p;
  p.reserve(outline.size());
  for (Vector2 v : outline) p.push_back({v.x, v.y});
  CleanRing(p, tol);
  if (p.size() < 3) return false;
  double area = Area(p);
  if (std::fabs(area) <= tol * size) return false;
  if (area < 0) std::reverse(p.begin(), p.end());

  double eps = tol * tol;  // a turn (cross product) this small counts as straight
  size_t n = p.size();
  bool convex = true;
  for (size_t i = 0; i < n && convex; ++i)
    convex = Turn(p[(i + n - 1) % n], p[i], p[(i + 1) % n]) > eps;

  auto emit = [&](const std::vector<int>& idx) {
    std::vector<Vector2> piece;
    piece.reserve(idx.size());
    for (int i : idx)
      piece.push_back({static_cast<float>(p[static_cast<size_t>(i)].x),
                       static_cast<float>(p[static_cast<size_t>(i)].y)});
    pieces.push_back(std::move(piece));
  };
  if (convex) {
    // A fan of runs from the first corner; each run keeps the pieces convex.
    std::vector<int> idx;
    for (size_t start = 1; start + 1 < n; start += MAX_VERTICES - 2) {
      idx.assign(1, 0);
      for (size_t k = start; k < n && k < start + MAX_VERTICES - 1; ++k)
        idx.push_back(static_cast<int>(k));
      emit(idx);
    }
    return !pieces.empty();
  }
  std::vector<std::array<int, 3>> tris;
  tris.reserve(n);
  EarClip(p, eps, tol * tol, tris);
  std::vector<std::vector<int>> merged;
  MergePieces(p, tris, eps, merged);
  for (const auto& piece : merged)
    if (piece.size() >= 3) emit(piece);
  return !pieces.empty();
}

int ConvexDecomposition::CleanConvex(const Vector2* points, int count, Vector2* out) {
  if (count < 3 || count > MAX_VERTICES) return 0;
  std::array<Vector2, MAX_VERTICES> welded;
  int n = 0;
  const float weld2 = WELD_DISTANCE * WELD_DISTANCE;
  for (int i = 0; i < count; ++i) {
    Vector2 v = points[i];
    if (!Finite(v)) return 0;
    bool unique = true;
    for (int j = 0; j < n && unique; ++j) unique = (v - welded[j]).SqrMagnitude() >= weld2;
    if (unique) welded[n++] = v;
  }
  if (n < 3) return 0;
  std::sort(welded.begin(), welded.begin() + n,
            [](Vector2 a, Vector2 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  // Andrew's monotone chain; a corner closer than the weld distance to the line through its
  // neighbours is dropped, so Box2D's hull sees only clear turns.
  auto keep = [&](Vector2 o, Vector2 a, Vector2 b) {
    double cross =
        static_cast<double>(a.x - o.x) * (b.y - o.y) - static_cast<double>(a.y - o.y) * (b.x - o.x);
    double ob = std::sqrt(static_cast<double>((b - o).SqrMagnitude()));
    return cross > WELD_DISTANCE * ob;
  };
  std::array<Vector2, 2 * MAX_VERTICES> hull;
  int k = 0;
  for (int i = 0; i < n; ++i) {
    while (k >= 2 && !keep(hull[k - 2], hull[k - 1], welded[i])) --k;
    hull[k++] = welded[i];
  }
  for (int i = n - 2, lower = k + 1; i >= 0; --i) {
    while (k >= lower && !keep(hull[k - 2], hull[k - 1], welded[i])) --k;
    hull[k++] = welded[i];
  }
  int m = k - 1;  // the last point repeats the first
  if (m < 3 || m > MAX_VERTICES) return 0;
  double area = 0;
  for (int i = 0, j = m - 1; i < m; j = i++)
    area += static_cast<double>(hull[j].x) * hull[i].y - static_cast<double>(hull[i].x) * hull[j].y;
  if (!(area * 0.5 > MIN_AREA)) return 0;
  for (int i = 0; i < m; ++i) out[i] = hull[i];
  return m;
}

}  // namespace engine
