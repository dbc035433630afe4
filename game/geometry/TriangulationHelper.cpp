#include "game/geometry/TriangulationHelper.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace game {

using engine::Vector2;

std::vector<Vector2> TriangulationHelper::m_points;

namespace {

// The smallest positive single-precision value: a corner whose cross product is below it is
// straight or reflex.
constexpr float EPSILON = engine::Mathf::Epsilon;

// Both triangulators must take every decision from bit-identical float expressions, so the
// corner and containment tests exist once, here.
inline float CornerCross(float ax, float ay, float bx, float by, float cx, float cy) {
  return ((bx - ax) * (cy - ay)) - ((by - ay) * (cx - ax));
}

struct TriangleTest {
  float Ax, Ay, Bx, By, Cx, Cy;
  float ax, ay, bx, by, cx, cy;

  TriangleTest(float Ax_, float Ay_, float Bx_, float By_, float Cx_, float Cy_)
      : Ax(Ax_), Ay(Ay_), Bx(Bx_), By(By_), Cx(Cx_), Cy(Cy_) {
    ax = Cx - Bx;
    ay = Cy - By;
    bx = Ax - Cx;
    by = Ay - Cy;
    cx = Bx - Ax;
    cy = By - Ay;
  }

  bool Contains(float px, float py) const {
    float apx = px - Ax, apy = py - Ay;
    float bpx = px - Bx, bpy = py - By;
    float cpx = px - Cx, cpy = py - Cy;
    float aCrossBp = ax * bpy - ay * bpx;
    float cCrossAp = cx * apy - cy * apx;
    float bCrossCp = bx * cpy - by * cpx;
    return aCrossBp >= 0.0f && bCrossCp >= 0.0f && cCrossAp >= 0.0f;
  }
};

// ---------------------------------------------------------------------------------------------
// The fast triangulator replays the plain scheme's exact sequence of attempts (and so its
// attempt budget) on a circular linked list instead of a shifted array. It remembers why a
// corner was refused: a reflex corner stays reflex and a corner with a point inside stays
// refused until one of its neighbours is clipped or that point is. The corners inside a
// candidate ear are found through a uniform grid.
//
// Skipping grid cells must never change a containment answer, including the rounding of the
// float tests. For a triangle whose exact orientation is safely positive and whose smallest
// half-angle has sine sigma, a point at distance d outside it makes some edge test negative
// by at least |e| d sigma exactly, while the float evaluation of that test errs by at most
// beta |e|_1 |P - V|_inf + gamma (beta = 16u with u = 2^-24, four times the known bound for
// this expression; gamma covers underflow). So points farther than
// M = 2 (sqrt2 beta W + gamma / |e|min) / sigma from the triangle's box (W its larger side)
// fail the float test, and only grid cells meeting the box grown by M need visiting. Slivers
// (sigma small), or coordinates large enough to overflow, fall back to testing every corner.

constexpr double BETA_SQRT2 = 1.5e-6;  // sqrt2 * 2^-20, rounded up
constexpr double GAMMA = 1e-40;        // far above any sum of underflow errors (2^-149 each)
// With |e|min^2 >= MIN_EDGE_SQ the gamma term is below the beta one (side >= |e|min / sqrt2).
constexpr double MIN_EDGE_SQ = 1e-33;
// The orient^2 / (hi mid) needed for a margin of side * 2^-j: orient = 2 sigma sqrt(hi mid) with
// sigma = 8 sqrt2 beta 2^j.
constexpr double MarginTierOrientSq(int j) {
  const double root = 16.0 * BETA_SQRT2 * static_cast<double>(1 << j);
  return root * root;
}
constexpr double SLIVER_ORIENT_SQ = (8.0 * BETA_SQRT2) * (8.0 * BETA_SQRT2);
constexpr float COORD_LIMIT = 1e18f;  // products of differences stay finite below this
constexpr int GRID_MIN_POINTS = 40;   // below this a scan of the ring is cheaper
constexpr double CELLS_PER_POINT = 1.0;
constexpr int GRID_MAX_SIDE = 1024;

constexpr int UNKNOWN = -1;
constexpr int NOT_CONVEX = -2;

struct Work {
  std::vector<float> x, y;
  std::vector<int> vert, next, prev, cache, cell, slot;
  std::vector<uint8_t> removed;
  int nv = 0;

  bool useGrid = false;
  int gx = 1, gy = 1;
  double x0 = 0, y0 = 0, invX = 0, invY = 0;
  std::vector<int> cellStart, cellCount, items;

  // Monotone in its argument, and used both to file points and to bound queries, so a point
  // inside a query range always lands in a visited cell.
  int CellX(double px) const {
    double t = (px - x0) * invX;
    if (!(t > 0.0)) return 0;
    if (t >= gx) return gx - 1;
    return static_cast<int>(t);
  }
  int CellY(double py) const {
    double t = (py - y0) * invY;
    if (!(t > 0.0)) return 0;
    if (t >= gy) return gy - 1;
    return static_cast<int>(t);
  }

  void Prepare(std::span<const Vector2> pts, bool counterClockwise) {
    const int n = static_cast<int>(pts.size());
    x.resize(n);
    y.resize(n);
    vert.resize(n);
    next.resize(n);
    prev.resize(n);
    cache.assign(n, UNKNOWN);
    removed.assign(n, 0);
    for (int p = 0; p < n; ++p) {
      int i = counterClockwise ? p : n - 1 - p;
      vert[p] = i;
      x[p] = pts[i].x;
      y[p] = pts[i].y;
      next[p] = p + 1 == n ? 0 : p + 1;
      prev[p] = p == 0 ? n - 1 : p - 1;
    }
    nv = n;
    useGrid = n >= GRID_MIN_POINTS;
    if (useGrid) BuildGrid();
  }

  void BuildGrid() {
    const int n = static_cast<int>(x.size());
    float minX = x[0], maxX = x[0], minY = y[0], maxY = y[0];
    for (int p = 1; p < n; ++p) {
      minX = std::min(minX, x[p]);
      maxX = std::max(maxX, x[p]);
      minY = std::min(minY, y[p]);
      maxY = std::max(maxY, y[p]);
    }
    double wx = static_cast<double>(maxX) - minX, wy = static_cast<double>(maxY) - minY;
    double target = std::max(1.0, n * CELLS_PER_POINT);
    if (wx > 0 && wy > 0) {
      double sx = std::sqrt(target * wx / wy);
      gx = static_cast<int>(std::clamp(std::round(sx), 1.0, double(GRID_MAX_SIDE)));
      gy = static_cast<int>(std::clamp(std::round(target / gx), 1.0, double(GRID_MAX_SIDE)));
    } else {
      gx = wx > 0 ? static_cast<int>(std::min(target, double(GRID_MAX_SIDE))) : 1;
      gy = wy > 0 ? static_cast<int>(std::min(target, double(GRID_MAX_SIDE))) : 1;
    }
    x0 = minX;
    y0 = minY;
    invX = wx > 0 ? gx / wx : 0.0;
    invY = wy > 0 ? gy / wy : 0.0;

    const int cells = gx * gy;
    cellStart.assign(cells + 1, 0);
    cellCount.assign(cells, 0);
    cell.resize(n);
    slot.resize(n);
    items.resize(n);
    for (int p = 0; p < n; ++p) {
      int c = CellY(y[p]) * gx + CellX(x[p]);
      cell[p] = c;
      ++cellCount[c];
    }
    for (int c = 0; c < cells; ++c) cellStart[c + 1] = cellStart[c] + cellCount[c];
    for (int c = 0; c < cells; ++c) cellCount[c] = 0;
    for (int p = 0; p < n; ++p) {
      int c = cell[p];
      int k = cellStart[c] + cellCount[c]++;
      items[k] = p;
      slot[p] = k;
    }
  }

  void Remove(int p) {
    int a = prev[p], b = next[p];
    next[a] = b;
    prev[b] = a;
    removed[p] = 1;
    cache[a] = UNKNOWN;
    cache[b] = UNKNOWN;
    --nv;
    if (useGrid) {
      int c = cell[p];
      int last = cellStart[c] + --cellCount[c];
      int q = items[last];
      items[slot[p]] = q;
      slot[q] = slot[p];
    }
  }

  // Any corner other than u, v, w inside or on the triangle, or -1.
  int FindInsideRing(int u, int w, const TriangleTest& t) const {
    for (int p = next[w]; p != u; p = next[p])
      if (t.Contains(x[p], y[p])) return p;
    return -1;
  }

  int FindInside(int u, int v, int w, const TriangleTest& t) const {
    if (!useGrid) return FindInsideRing(u, w, t);

    const double ax = t.Ax, ay = t.Ay, bx = t.Bx, by = t.By, cx = t.Cx, cy = t.Cy;
    const double t1 = (bx - ax) * (cy - ay), t2 = (by - ay) * (cx - ax);
    const double orient = (t1 - t2) - 1e-14 * (std::fabs(t1) + std::fabs(t2));
    if (!(orient > 0.0)) return FindInsideRing(u, w, t);
    const double e1 = (cx - bx) * (cx - bx) + (cy - by) * (cy - by);
    const double e2 = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
    const double e3 = (ax - cx) * (ax - cx) + (ay - cy) * (ay - cy);
    const double lo = std::min(std::min(e1, e2), e3);
    const double hi = std::max(std::max(e1, e2), e3);
    const double mid = e1 + e2 + e3 - lo - hi;
    const double minX = std::min(std::min(ax, bx), cx), maxX = std::max(std::max(ax, bx), cx);
    const double minY = std::min(std::min(ay, by), cy), maxY = std::max(std::max(ay, by), cy);
    const double side = std::max(maxX - minX, maxY - minY);
    // sin(phi / 2) >= sin(phi) / 2 = orient / (2 |ei| |ej|) at every corner, so
    // sigma >= orient / (2 sqrt(hi mid)). A margin of side * f covers
    // 2 (sqrt2 beta side + gamma / |e|min) / sigma once sigma >= 8 sqrt2 beta / f (twice what
    // the bound needs); checking that for a few fixed f needs no square root or division. Ears
    // on smooth curves are thin, so the coarser tiers matter.
    const double orient2 = orient * orient, hiMid = hi * mid * (1.0 + 1e-9);
    double margin;
    if (lo >= MIN_EDGE_SQ && orient2 >= MarginTierOrientSq(10) * hiMid) {
      margin = side * (1.0 / 1024.0);
    } else if (lo >= MIN_EDGE_SQ && orient2 >= MarginTierOrientSq(6) * hiMid) {
      margin = side * (1.0 / 64.0);
    } else if (lo >= MIN_EDGE_SQ && orient2 >= MarginTierOrientSq(2) * hiMid) {
      margin = side * (1.0 / 4.0);
    } else {
      // Below sigma = 4 sqrt2 beta the error bound no longer pays; test every corner instead.
      if (!(orient2 >= SLIVER_ORIENT_SQ * hiMid)) return FindInsideRing(u, w, t);
      const double sigma = orient / (2.0 * std::sqrt(hiMid));
      margin = 2.0 * (BETA_SQRT2 * side + GAMMA / std::sqrt(lo)) / sigma;
    }
    margin += (std::fabs(minX) + std::fabs(maxX) + std::fabs(minY) + std::fabs(maxY)) * 1e-15;

    const int cx0 = CellX(minX - margin), cx1 = CellX(maxX + margin);
    const int cy0 = CellY(minY - margin), cy1 = CellY(maxY + margin);
    // A large ear late in the clipping covers most cells; the ring is shorter then.
    if ((cx1 - cx0 + 1) * (cy1 - cy0 + 1) > nv) return FindInsideRing(u, w, t);
    for (int gyi = cy0; gyi <= cy1; ++gyi) {
      for (int gxi = cx0; gxi <= cx1; ++gxi) {
        const int c = gyi * gx + gxi;
        const int* it = items.data() + cellStart[c];
        const int* end = it + cellCount[c];
        for (; it != end; ++it) {
          // The ear's own corners always pass the test, so they are ruled out only then.
          const int p = *it;
          if (t.Contains(x[p], y[p]) && p != u && p != v && p != w) return p;
        }
      }
    }
    return -1;
  }

  bool IsEar(int u, int v, int w) {
    const int known = cache[v];
    if (known == NOT_CONVEX) return false;
    if (known >= 0 && !removed[known]) return false;
    if (CornerCross(x[u], y[u], x[v], y[v], x[w], y[w]) < EPSILON) {
      cache[v] = NOT_CONVEX;
      return false;
    }
    TriangleTest t(x[u], y[u], x[v], y[v], x[w], y[w]);
    const int blocker = FindInside(u, v, w, t);
    if (blocker >= 0) {
      cache[v] = blocker;
      return false;
    }
    return true;
  }
};

Work& Scratch() {
  static Work work;
  return work;
}

bool FitsFastPath(std::span<const Vector2> pts) {
  for (const Vector2& p : pts)
    if (!(std::fabs(p.x) <= COORD_LIMIT) || !(std::fabs(p.y) <= COORD_LIMIT)) return false;
  return true;
}

}  // namespace

float TriangulationHelper::Area() {
  const int n = static_cast<int>(m_points.size());
  float a = 0.0f;
  for (int p = n - 1, q = 0; q < n; p = q++) {
    const Vector2 pv = m_points[p], qv = m_points[q];
    a += pv.x * qv.y - qv.x * pv.y;
  }
  return a * 0.5f;
}

bool TriangulationHelper::InsideTriangle(Vector2 A, Vector2 B, Vector2 C, Vector2 P) {
  return TriangleTest(A.x, A.y, B.x, B.y, C.x, C.y).Contains(P.x, P.y);
}

bool TriangulationHelper::Snip(int u, int v, int w, int n, std::span<const int> V) {
  const Vector2 A = m_points[V[u]], B = m_points[V[v]], C = m_points[V[w]];
  if (CornerCross(A.x, A.y, B.x, B.y, C.x, C.y) < EPSILON) return false;
  const TriangleTest t(A.x, A.y, B.x, B.y, C.x, C.y);
  for (int p = 0; p < n; ++p) {
    if (p == u || p == v || p == w) continue;
    const Vector2 P = m_points[V[p]];
    if (t.Contains(P.x, P.y)) return false;
  }
  return true;
}

void TriangulationHelper::TriangulateReferenceInto(std::vector<int>& indices) {
  indices.clear();
  const int n = static_cast<int>(m_points.size());
  if (n < 3) return;
  std::vector<int> V(n);
  if (Area() > 0) {
    for (int v = 0; v < n; ++v) V[v] = v;
  } else {
    for (int v = 0; v < n; ++v) V[v] = (n - 1) - v;
  }
  int nv = n;
  int count = 2 * nv;
  for (int v = nv - 1; nv > 2;) {
    if ((count--) <= 0) return;
    int u = v;
    if (nv <= u) u = 0;
    v = u + 1;
    if (nv <= v) v = 0;
    int w = v + 1;
    if (nv <= w) w = 0;
    if (Snip(u, v, w, nv, V)) {
      indices.push_back(V[u]);
      indices.push_back(V[v]);
      indices.push_back(V[w]);
      for (int s = v, t = v + 1; t < nv; s++, t++) V[s] = V[t];
      nv--;
      count = 2 * nv;
    }
  }
  std::reverse(indices.begin(), indices.end());
}

std::vector<int> TriangulationHelper::Triangulate2DReference(std::span<const Vector2> points) {
  m_points.assign(points.begin(), points.end());
  std::vector<int> indices;
  TriangulateReferenceInto(indices);
  return indices;
}

void TriangulationHelper::Triangulate2D(std::span<const Vector2> points,
                                        std::vector<int>& indices) {
  m_points.assign(points.begin(), points.end());
  indices.clear();
  const int n = static_cast<int>(m_points.size());
  if (n < 3) return;
  if (!FitsFastPath(points)) {
    TriangulateReferenceInto(indices);
    return;
  }
  Work& work = Scratch();
  work.Prepare(points, Area() > 0);
  indices.reserve(static_cast<size_t>(3 * (n - 2)));

  int count = 2 * work.nv;
  int cur = n - 1;  // the corner tried first is the one after it: point 0
  while (work.nv > 2) {
    if ((count--) <= 0) return;
    const int u = cur, v = work.next[u], w = work.next[v];
    if (work.IsEar(u, v, w)) {
      indices.push_back(work.vert[u]);
      indices.push_back(work.vert[v]);
      indices.push_back(work.vert[w]);
      work.Remove(v);
      count = 2 * work.nv;
      cur = w;
    } else {
      cur = v;
    }
  }
  std::reverse(indices.begin(), indices.end());
}

std::vector<int> TriangulationHelper::Triangulate2D(std::span<const Vector2> points) {
  std::vector<int> indices;
  Triangulate2D(points, indices);
  return indices;
}

}  // namespace game
