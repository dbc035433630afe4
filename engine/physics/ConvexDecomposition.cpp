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

/// Working storage of one split, kept between calls (outlines are split every frame while
/// water sloshes).
struct Scratch {
  std::vector<P2> ring, tmp;
  std::vector<int> prev, next, reflexList, owner;
  std::vector<char> reflex, removed;
  std::vector<std::array<int, 3>> tris;
  struct Diagonal {
    int u, v;  // the shared edge
    int t1, t2;
  };
  std::vector<Diagonal> diagonals;
  struct Piece {
    std::array<int, ConvexDecomposition::MAX_VERTICES> v;
    int n = 0;
  };
  std::vector<Piece> pieces;
  std::vector<int> parent;
};

Scratch& TheScratch() {
  thread_local Scratch s;
  return s;
}

/// Drops repeated points and points on the line through their neighbours (spikes included)
/// until none is left; `tol` is a distance.
void CleanRing(std::vector<P2>& p, std::vector<P2>& tmp, double tol) {
  double tol2 = tol * tol;
  tmp.clear();
  for (const P2& q : p)
    if (tmp.empty() || Dist2(q, tmp.back()) > tol2) tmp.push_back(q);
  while (tmp.size() > 1 && Dist2(tmp.back(), tmp.front()) <= tol2) tmp.pop_back();
  p.swap(tmp);
  bool changed = true;
  while (changed && p.size() >= 3) {
    changed = false;
    tmp.clear();
    size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
      const P2& a = tmp.empty() ? p[n - 1] : tmp.back();
      const P2& b = p[i];
      const P2& c = p[(i + 1) % n];
      double ac2 = Dist2(a, c);
      // Distance of b from the line a-c; a point that doubles back onto a is a spike.
      bool flat = ac2 <= tol2 || std::fabs(Cross(c - a, b - a)) <= tol * std::sqrt(ac2);
      if (flat)
        changed = true;
      else
        tmp.push_back(b);
    }
    p.swap(tmp);
  }
}

bool InsideOrOn(P2 a, P2 b, P2 c, P2 p) {
  return Cross(b - a, p - a) >= 0 && Cross(c - b, p - b) >= 0 && Cross(a - c, p - c) >= 0;
}

/// Ear clipping of a counter-clockwise ring; only reflex corners can lie inside an ear. Also
/// records which triangles share a diagonal, for the merge.
void EarClip(Scratch& s, double eps, double tol2) {
  const std::vector<P2>& p = s.ring;
  int n = static_cast<int>(p.size());
  s.prev.resize(n);
  s.next.resize(n);
  s.reflex.assign(n, 0);
  s.removed.assign(n, 0);
  s.owner.assign(n, -1);  // triangle already holding the ring edge i -> next[i]
  s.reflexList.clear();
  s.tris.clear();
  s.diagonals.clear();
  auto& prev = s.prev;
  auto& next = s.next;
  for (int i = 0; i < n; ++i) {
    prev[i] = (i + n - 1) % n;
    next[i] = (i + 1) % n;
  }
  auto convex = [&](int i) { return Turn(p[prev[i]], p[i], p[next[i]]) > eps; };
  for (int i = 0; i < n; ++i) {
    s.reflex[i] = !convex(i);
    if (s.reflex[i]) s.reflexList.push_back(i);
  }
  auto isEar = [&](int i) {
    if (!convex(i)) return false;
    P2 a = p[prev[i]], b = p[i], c = p[next[i]];
    for (int r : s.reflexList) {
      if (s.removed[r] || !s.reflex[r] || r == prev[i] || r == i || r == next[i]) continue;
      P2 q = p[r];
      if (Dist2(q, a) <= tol2 || Dist2(q, c) <= tol2) continue;  // a touching corner
      if (InsideOrOn(a, b, c, q)) return false;
    }
    return true;
  };
  auto emit = [&](int a, int b, int c) {
    int t = static_cast<int>(s.tris.size());
    s.tris.push_back({a, b, c});
    if (s.owner[a] >= 0) s.diagonals.push_back({a, b, s.owner[a], t});
    if (s.owner[b] >= 0) s.diagonals.push_back({b, c, s.owner[b], t});
    return t;
  };
  auto clip = [&](int i, bool keep) {
    int a = prev[i], c = next[i];
    int t = keep ? emit(a, i, c) : -1;
    next[a] = c;
    prev[c] = a;
    s.owner[a] = t;  // the new ring edge a -> c is the triangle's third side
    s.removed[i] = 1;
    if (s.reflex[a] && convex(a)) s.reflex[a] = 0;
    if (s.reflex[c] && convex(c)) s.reflex[c] = 0;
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
    bool keep = true;
    if (found < 0) {
      // Not a simple outline (it touches or crosses itself): cut the sharpest convex corner
      // anyway, or drop the flattest corner, so the loop always ends.
      double bestTurn = -1e300;
      i = cursor;
      for (int k = 0; k < remaining; ++k, i = next[i]) {
        double t = Turn(p[prev[i]], p[i], p[next[i]]);
        if (t > bestTurn) {
          bestTurn = t;
          found = i;
        }
      }
      keep = bestTurn > eps;
    }
    cursor = next[found];
    clip(found, keep);
    --remaining;
  }
  int a = cursor, b = next[a], c = next[b];
  if (Turn(p[a], p[b], p[c]) > eps) {
    int t = emit(a, b, c);
    if (s.owner[c] >= 0) s.diagonals.push_back({c, a, s.owner[c], t});
  }
}

/// Greedy Hertel-Mehlhorn: removes diagonals between pieces while the union stays convex and
/// small enough.
void MergePieces(Scratch& s, double eps) {
  const std::vector<P2>& p = s.ring;
  size_t nt = s.tris.size();
  s.pieces.resize(nt);
  s.parent.resize(nt);
  for (size_t t = 0; t < nt; ++t) {
    s.pieces[t].n = 3;
    for (int k = 0; k < 3; ++k)
      s.pieces[t].v[static_cast<size_t>(k)] = s.tris[t][static_cast<size_t>(k)];
    s.parent[t] = static_cast<int>(t);
  }
  auto find = [&](int t) {
    while (s.parent[static_cast<size_t>(t)] != t)
      t = s.parent[static_cast<size_t>(t)] =
          s.parent[static_cast<size_t>(s.parent[static_cast<size_t>(t)])];
    return t;
  };
  std::array<int, ConvexDecomposition::MAX_VERTICES> merged;
  for (const Scratch::Diagonal& d : s.diagonals) {
    int P = find(d.t1), Q = find(d.t2);
    if (P == Q) continue;
    Scratch::Piece& pp = s.pieces[static_cast<size_t>(P)];
    Scratch::Piece& qq = s.pieces[static_cast<size_t>(Q)];
    int np = pp.n, nq = qq.n;
    if (np + nq - 2 > ConvexDecomposition::MAX_VERTICES) continue;
    // Orient the shared edge as it runs in P (x -> y); Q runs it y -> x.
    int ip = -1;
    for (int k = 0; k < np && ip < 0; ++k) {
      int a = pp.v[static_cast<size_t>(k)], b = pp.v[static_cast<size_t>((k + 1) % np)];
      if ((a == d.u && b == d.v) || (a == d.v && b == d.u)) ip = k;
    }
    if (ip < 0) continue;
    int x = pp.v[static_cast<size_t>(ip)], y = pp.v[static_cast<size_t>((ip + 1) % np)];
    int iq = -1;
    for (int k = 0; k < nq && iq < 0; ++k)
      if (qq.v[static_cast<size_t>(k)] == y && qq.v[static_cast<size_t>((k + 1) % nq)] == x) iq = k;
    if (iq < 0) continue;
    // merged = y .. (around P) .. x, then Q after x up to before y.
    int m = 0;
    for (int k = 0; k < np; ++k)
      merged[static_cast<size_t>(m++)] = pp.v[static_cast<size_t>((ip + 1 + k) % np)];
    for (int k = 2; k < nq; ++k)
      merged[static_cast<size_t>(m++)] = qq.v[static_cast<size_t>((iq + k) % nq)];
    auto turnAt = [&](int i) {
      return Turn(p[static_cast<size_t>(merged[static_cast<size_t>((i + m - 1) % m)])],
                  p[static_cast<size_t>(merged[static_cast<size_t>(i)])],
                  p[static_cast<size_t>(merged[static_cast<size_t>((i + 1) % m)])]);
    };
    if (turnAt(0) < -eps || turnAt(np - 1) < -eps) continue;
    pp.v = merged;
    pp.n = m;
    qq.n = 0;
    s.parent[static_cast<size_t>(Q)] = P;
  }
}

/// Writes piece `i` of `out`, reusing its storage.
template <class F>
void Emit(std::vector<std::vector<Vector2>>& out, size_t& used, int count, F&& point) {
  if (used == out.size()) out.emplace_back();
  std::vector<Vector2>& piece = out[used++];
  piece.resize(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) piece[static_cast<size_t>(k)] = point(k);
}

bool SplitInto(const std::vector<Vector2>& outline, std::vector<std::vector<Vector2>>& out,
               size_t& used) {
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
  Scratch& s = TheScratch();
  std::vector<P2>& p = s.ring;
  p.clear();
  for (Vector2 v : outline) p.push_back({v.x, v.y});
  CleanRing(p, s.tmp, tol);
  if (p.size() < 3) return false;
  double area = Area(p);
  if (std::fabs(area) <= tol * size) return false;
  if (area < 0) std::reverse(p.begin(), p.end());

  double eps = tol * tol;  // a turn (cross product) this small counts as straight
  size_t n = p.size();
  bool convex = true;
  for (size_t i = 0; i < n && convex; ++i)
    convex = Turn(p[(i + n - 1) % n], p[i], p[(i + 1) % n]) > eps;
  auto at = [&](int i) {
    const P2& q = p[static_cast<size_t>(i)];
    return Vector2{static_cast<float>(q.x), static_cast<float>(q.y)};
  };
  if (convex) {
    // A fan of runs from the first corner; each run keeps the pieces convex.
    const size_t run = ConvexDecomposition::MAX_VERTICES - 1;
    for (size_t start = 1; start + 1 < n; start += run - 1) {
      size_t stop = std::min(n, start + run);
      Emit(out, used, static_cast<int>(stop - start + 1),
           [&](int k) { return at(k == 0 ? 0 : static_cast<int>(start) + k - 1); });
    }
    return used > 0;
  }
  EarClip(s, eps, tol * tol);
  MergePieces(s, eps);
  for (const Scratch::Piece& piece : s.pieces)
    if (piece.n >= 3)
      Emit(out, used, piece.n, [&](int k) { return at(piece.v[static_cast<size_t>(k)]); });
  return used > 0;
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
  size_t used = 0;
  bool ok = SplitInto(outline, pieces, used);
  pieces.resize(ok ? used : 0);
  return ok;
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
  // Insertion sort by x, then y: at most MAX_VERTICES points.
  for (int i = 1; i < n; ++i) {
    Vector2 v = welded[i];
    int j = i;
    for (; j > 0 && (welded[j - 1].x > v.x || (welded[j - 1].x == v.x && welded[j - 1].y > v.y));
         --j)
      welded[j] = welded[j - 1];
    welded[j] = v;
  }
  // Andrew's monotone chain; a corner closer than the weld distance to the line through its
  // neighbours is dropped, so Box2D's hull sees only clear turns.
  auto keep = [&](Vector2 o, Vector2 a, Vector2 b) {
    double cross =
        static_cast<double>(a.x - o.x) * (b.y - o.y) - static_cast<double>(a.y - o.y) * (b.x - o.x);
    double ob2 = static_cast<double>((b - o).SqrMagnitude());
    return cross > 0 && cross * cross > static_cast<double>(WELD_DISTANCE) * WELD_DISTANCE * ob2;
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
