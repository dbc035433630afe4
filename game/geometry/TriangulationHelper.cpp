#include "game/geometry/TriangulationHelper.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "game/geometry/TriangulationMonotone.h"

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
    // The side C to A first: for an ear it is the cut, and most other corners of the outline
    // lie beyond it, so they are refused after one product pair.
    return bCrossCp >= 0.0f && aCrossBp >= 0.0f && cCrossAp >= 0.0f;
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
// The same tiers from the box alone: every side is at most sqrt2 * side, so
// sqrt(hi mid) <= 2 side^2 and orient >= 32 sqrt2 beta 2^j side^2 gives the sigma of tier j; the
// shortest side is at least orient / (sqrt2 side), which puts the gamma term below the beta
// one once orient >= MIN_ORIENT. No edge lengths are needed for the ears that pass, which are
// nearly all of them.
constexpr double MarginTierOrientPerSideSq(int j) {
  return 32.0 * BETA_SQRT2 * static_cast<double>(1 << j) * (1.0 + 1e-9);
}
constexpr double MIN_ORIENT = 1e-33;
constexpr float COORD_LIMIT = 1e18f;  // products of differences stay finite below this
constexpr int GRID_MIN_POINTS = 40;   // below this a scan of every corner left is cheaper
constexpr double CELLS_PER_POINT = 1.0;
constexpr int GRID_MAX_SIDE = 1024;

constexpr int UNKNOWN = -1;
constexpr int NOT_CONVEX = -2;

// Corners are kept at their own indices; a clockwise outline runs through `next` backwards.
struct Work {
  std::vector<float> x, y;
  std::vector<int> next, prev, cache, cell, slot;
  int nv = 0;

  bool useGrid = false;
  int gx = 1, gy = 1;
  double x0 = 0, y0 = 0, invX = 0, invY = 0;
  std::vector<int> cellStart, cellCount, items;

  // Monotone in its argument, and used both to file points and to bound queries, so a point
  // inside a query range always lands in a visited cell.
  int CellX(double px) const {
    const double t = (px - x0) * invX;
    return static_cast<int>(std::min(t > 0.0 ? t : 0.0, lastX));  // NaN goes to 0 too
  }
  int CellY(double py) const {
    const double t = (py - y0) * invY;
    return static_cast<int>(std::min(t > 0.0 ? t : 0.0, lastY));
  }
  // Inside the last cell and below the grid's end, so the cut to int gives gx - 1 (gy - 1).
  double lastX = 0.5, lastY = 0.5;

  // Copies the outline and answers its signed area (as Area() sums it), whether the
  // coordinates fit the fast path, and its box, all in one pass: the area's sum is a chain of
  // dependent additions that the other work fills in beside.
  void Load(std::span<const Vector2> pts, float& area, bool& fits) {
    const int n = static_cast<int>(pts.size());
    x.resize(n);
    y.resize(n);
    next.resize(n);
    prev.resize(n);
    float a = 0.0f;
    bool ok = true;
    float minX = pts[0].x, maxX = minX, minY = pts[0].y, maxY = minY;
    Vector2 pv = pts[n - 1];
    for (int q = 0; q < n; ++q) {
      const Vector2 qv = pts[q];
      a += pv.x * qv.y - qv.x * pv.y;
      pv = qv;
      ok &= (std::fabs(qv.x) <= COORD_LIMIT) & (std::fabs(qv.y) <= COORD_LIMIT);
      x[q] = qv.x;
      y[q] = qv.y;
      minX = std::min(minX, qv.x);
      maxX = std::max(maxX, qv.x);
      minY = std::min(minY, qv.y);
      maxY = std::max(maxY, qv.y);
      next[q] = q + 1;
      prev[q] = q - 1;
    }
    next[n - 1] = 0;
    prev[0] = n - 1;
    area = a * 0.5f;
    fits = ok;
    bx0 = minX;
    bx1 = maxX;
    by0 = minY;
    by1 = maxY;
  }

  void Prepare(bool counterClockwise) {
    const int n = static_cast<int>(x.size());
    if (!counterClockwise) next.swap(prev);
    cache.assign(n, UNKNOWN);
    nv = n;
    useGrid = n >= GRID_MIN_POINTS;
    if (useGrid) {
      BuildGrid();
    } else {
      // One cell: a list of the corners still on the ring, in no order, to test them without
      // walking the ring (each step of the walk waits for the load before it).
      cell.assign(n, 0);
      slot.resize(n);
      items.resize(n);
      for (int p = 0; p < n; ++p) items[p] = slot[p] = p;
      cellStart.assign(2, 0);
      cellCount.assign(1, n);
    }
  }

  float bx0 = 0, bx1 = 0, by0 = 0, by1 = 0;  // the outline's box
  // Covers the rounding of the query box in doubles: (|minX| + |maxX| + |minY| + |maxY|) 1e-15
  // for any ear, taken once for the whole outline.
  double absRound = 0;

  void BuildGrid() {
    const int n = static_cast<int>(x.size());
    const float minX = bx0, maxX = bx1, minY = by0, maxY = by1;
    absRound = 4e-15 * static_cast<double>(std::max(std::max(std::fabs(minX), std::fabs(maxX)),
                                                    std::max(std::fabs(minY), std::fabs(maxY))));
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
    lastX = gx - 0.5;
    lastY = gy - 0.5;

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
    prev[p] = -1;  // marks it clipped
    cache[a] = UNKNOWN;
    cache[b] = UNKNOWN;
    --nv;
    const int c = cell[p];
    const int last = cellStart[c] + --cellCount[c];
    const int q = items[last];
    items[slot[p]] = q;
    slot[q] = slot[p];
  }

  // Any corner other than u, v, w inside or on the triangle, or -1.
  int FindInsideRing(int u, int w, const TriangleTest& t) const {
    for (int p = next[w]; p != u; p = next[p])
      if (t.Contains(x[p], y[p])) return p;
    return -1;
  }

  int FindInside(int u, int v, int w, const TriangleTest& t) {
    if (!useGrid) return FindInsideCells(u, v, w, t, 0, 0, 0, 0);

    const double ax = t.Ax, ay = t.Ay, bx = t.Bx, by = t.By, cx = t.Cx, cy = t.Cy;
    const double t1 = (bx - ax) * (cy - ay), t2 = (by - ay) * (cx - ax);
    const double orient = (t1 - t2) - 1e-14 * (std::fabs(t1) + std::fabs(t2));
    if (!(orient > 0.0)) return FindInsideRing(u, w, t);
    const double minX = std::min(std::min(ax, bx), cx), maxX = std::max(std::max(ax, bx), cx);
    const double minY = std::min(std::min(ay, by), cy), maxY = std::max(std::max(ay, by), cy);
    const double side = std::max(maxX - minX, maxY - minY);
    const double side2 = side * side;
    double margin;
    if (orient >= MIN_ORIENT && orient >= MarginTierOrientPerSideSq(10) * side2) {
      margin = side * (1.0 / 1024.0);
    } else if (orient >= MIN_ORIENT && orient >= MarginTierOrientPerSideSq(6) * side2) {
      margin = side * (1.0 / 64.0);
    } else {
      // sin(phi / 2) >= sin(phi) / 2 = orient / (2 |ei| |ej|) at every corner, so
      // sigma >= orient / (2 sqrt(hi mid)). A margin of side * f covers
      // 2 (sqrt2 beta side + gamma / |e|min) / sigma once sigma >= 8 sqrt2 beta / f (twice
      // what the bound needs); checking that for a few fixed f needs no square root or
      // division. Ears on smooth curves are thin, so the coarser tiers matter.
      const double e1 = (cx - bx) * (cx - bx) + (cy - by) * (cy - by);
      const double e2 = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
      const double e3 = (ax - cx) * (ax - cx) + (ay - cy) * (ay - cy);
      const double lo = std::min(std::min(e1, e2), e3);
      const double hi = std::max(std::max(e1, e2), e3);
      const double mid = e1 + e2 + e3 - lo - hi;
      const double orient2 = orient * orient, hiMid = hi * mid * (1.0 + 1e-9);
      if (lo >= MIN_EDGE_SQ && orient2 >= MarginTierOrientSq(10) * hiMid) {
        margin = side * (1.0 / 1024.0);
      } else if (lo >= MIN_EDGE_SQ && orient2 >= MarginTierOrientSq(6) * hiMid) {
        margin = side * (1.0 / 64.0);
      } else if (lo >= MIN_EDGE_SQ && orient2 >= MarginTierOrientSq(2) * hiMid) {
        margin = side * (1.0 / 4.0);
      } else {
        // Slivers, nearly straight corners on a smooth curve among them: the margin grows as
        // sigma shrinks, and once it covers more cells than there are corners left the ring is
        // tested instead (below). It cannot be NaN: orient > 0 makes sigma > 0.
        const double sigma = orient / (2.0 * std::sqrt(hiMid));
        margin = 2.0 * (BETA_SQRT2 * side + GAMMA / std::sqrt(lo)) / sigma;
      }
    }
    margin += absRound;

    const int cx0 = CellX(minX - margin), cx1 = CellX(maxX + margin);
    const int cy0 = CellY(minY - margin), cy1 = CellY(maxY + margin);
    // A large ear late in the clipping covers most cells; the ring is shorter then.
    if ((cx1 - cx0 + 1) * (cy1 - cy0 + 1) > nv) return FindInsideRing(u, w, t);
    return FindInsideCells(u, v, w, t, cx0, cx1, cy0, cy1);
  }

  int FindInsideCells(int u, int v, int w, const TriangleTest& t, int cx0, int cx1, int cy0,
                      int cy1) {
    // The ear's own corners are filed too; a NaN fails the test for them while the cells are
    // searched (the triangle keeps its own copy of their coordinates).
    const float xu = x[u], xv = x[v], xw = x[w];
    x[u] = x[v] = x[w] = std::numeric_limits<float>::quiet_NaN();
    int found = -1;
    for (int gyi = cy0; gyi <= cy1 && found < 0; ++gyi) {
      for (int gxi = cx0; gxi <= cx1; ++gxi) {
        const int c = gyi * gx + gxi;
        const int* it = items.data() + cellStart[c];
        const int* end = it + cellCount[c];
        for (; it != end; ++it)
          if (t.Contains(x[*it], y[*it])) break;
        if (it != end) {
          found = *it;
          break;
        }
      }
    }
    x[u] = xu;
    x[v] = xv;
    x[w] = xw;
    return found;
  }

  bool IsEar(int u, int v, int w) {
    const int known = cache[v];
    if (known == NOT_CONVEX) return false;
    if (known >= 0 && prev[known] >= 0) return false;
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
  // A water surface is monotone, and triangulated again every frame it is seen: a linear sweep
  // instead of ear clipping.
  if (n >= SWEEP_MIN_POINTS && TriangulateMonotone(points, indices)) return;
  Work& work = Scratch();
  float area = 0.0f;
  bool fits = false;
  work.Load(points, area, fits);
  if (!fits) {
    TriangulateReferenceInto(indices);
    return;
  }
  work.Prepare(area > 0);
  indices.reserve(static_cast<size_t>(3 * (n - 2)));

  int count = 2 * work.nv;
  // The corner tried first is the working outline's first: point 0 counter-clockwise, else the
  // last point.
  int cur = area > 0 ? n - 1 : 0;
  while (work.nv > 2) {
    if ((count--) <= 0) return;
    const int u = cur, v = work.next[u], w = work.next[v];
    if (work.IsEar(u, v, w)) {
      indices.push_back(u);
      indices.push_back(v);
      indices.push_back(w);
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
