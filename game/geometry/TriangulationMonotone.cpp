#include "game/geometry/TriangulationMonotone.h"

#include <cmath>
#include <limits>

namespace game {

using engine::Vector2;

namespace {

// The sweep runs along a key: x, then y for ties, for an upright outline; y, then x, for a
// turned one. Breaking ties by the other coordinate is sweeping along a direction turned by an
// infinitely small angle, so a vertical run (a water body's side) still belongs to one chain
// and no two corners ever meet the sweep line at once.
template <bool Turned>
struct Key {
  static float A(Vector2 p) { return Turned ? p.y : p.x; }
  static float B(Vector2 p) { return Turned ? p.x : p.y; }

  static bool Less(Vector2 p, Vector2 q) { return A(p) < A(q) || (A(p) == A(q) && B(p) < B(q)); }

  // +1 when q comes after p along the key, -1 before, 0 for the same point.
  static int Step(Vector2 p, Vector2 q) {
    if (A(q) != A(p)) return A(q) > A(p) ? 1 : -1;
    return B(q) > B(p) ? 1 : (B(q) < B(p) ? -1 : 0);
  }

  // The sign of the turn p, q, r in (A, B) coordinates where doubles settle it: +1
  // counter-clockwise, -1 clockwise, 0 exactly straight (a flat bottom or a vertical side,
  // whose products are exactly zero), and UNSURE when rounding could have flipped it. The
  // float inputs are exact in doubles, so the classic bound for the rounded determinant holds.
  static int Orient(Vector2 p, Vector2 q, Vector2 r) {
    const double ax = double(A(p)) - A(r), ay = double(B(p)) - B(r);
    const double bx = double(A(q)) - A(r), by = double(B(q)) - B(r);
    const double left = ax * by, right = ay * bx;
    const double det = left - right;
    const double bound = 3.3306690738754727e-16 * (std::fabs(left) + std::fabs(right));
    if (det > bound) return 1;
    if (det < -bound) return -1;
    return left == 0.0 && right == 0.0 ? 0 : UNSURE;
  }
  static constexpr int UNSURE = 2;
};

// Where the steps along the outline turn between forwards and backwards along one key. Exactly
// two turns (at the first and the last corner along the key) make the outline monotone.
struct Turns {
  int in = 0;
  int count = 0;
  int first = -1, last = -1;

  void At(int corner, int out) {
    if (out == in) return;
    ++count;
    (out > 0 ? first : last) = corner;
    in = out;
  }
};

std::vector<int>& Stack() {
  static std::vector<int> stack;
  return stack;
}

// The textbook stack sweep over the two chains merged along the key. The stack holds the
// corners not yet closed off: a run of reflex (or straight) corners of one chain above, at its
// bottom possibly one corner of the other chain. Every triangle is written counter-clockwise in
// key coordinates, then flipped to the clockwise (y up) order the ear clipping gives.
//
// Only triangles of certain positive orientation are written. With the chains' order fixed by
// the key, the triangles' edges cancel to the outline whatever the coordinates; all of them
// positive then cover each point as often as the outline winds around it, which is once inside
// and never outside for two monotone chains. So finishing at all proves an exact tiling, and a
// crossing outline shows itself as a triangle turning the wrong way.
template <bool Turned>
bool Sweep(std::span<const Vector2> pts, int lo, int hi, std::vector<int>& indices) {
  using K = Key<Turned>;
  const int n = static_cast<int>(pts.size());
  auto next = [n](int i) { return i + 1 == n ? 0 : i + 1; };
  auto prev = [n](int i) { return i == 0 ? n - 1 : i - 1; };

  // The first corner along the key is convex, so its turn tells the winding: counter-clockwise
  // (in key coordinates) puts the chain that runs forwards from it below.
  const int winding = K::Orient(pts[prev(lo)], pts[lo], pts[next(lo)]);
  if (winding != 1 && winding != -1) return false;

  indices.resize(static_cast<size_t>(3 * (n - 2)));
  int* out = indices.data();
  auto emit = [&out](int a, int b, int c) {
    // Counter-clockwise in key coordinates; a turned outline's key swaps x and y, a mirror.
    out[0] = Turned ? a : c;
    out[1] = b;
    out[2] = Turned ? c : a;
    out += 3;
  };

  std::vector<int>& stackStore = Stack();
  stackStore.resize(static_cast<size_t>(n));
  int* const stack = stackStore.data();
  int top = 0;  // entries stack[0 .. top]
  stack[0] = lo;
  int topSide = 0;  // +1 the lower chain, -1 the upper; the first corner is on both

  // Closes the stack off against u, a corner of the other chain (or the last corner): one
  // triangle per pair of neighbours on the stack.
  auto fan = [&](int u, int side) {
    for (int i = 0; i < top; ++i) {
      const int a = side > 0 ? stack[i + 1] : stack[i];
      const int b = side > 0 ? stack[i] : stack[i + 1];
      if (K::Orient(pts[a], pts[b], pts[u]) != 1) return false;
      emit(a, b, u);
    }
    stack[0] = stack[top];
    stack[1] = u;
    top = 1;
    return true;
  };

  int f = next(lo), b = prev(lo);
  while (f != hi || b != hi) {
    int u, side;
    if (b == hi || (f != hi && K::Less(pts[f], pts[b]))) {
      u = f;
      side = winding;
      f = next(f);
    } else {
      u = b;
      side = -winding;
      b = prev(b);
    }
    if (side != topSide) {
      if (!fan(u, side)) return false;
    } else {
      // Same chain: clip the convex corners the new one sees, the nearest first.
      int last = stack[top--];
      while (top >= 0) {
        const int below = stack[top];
        const int turn = K::Orient(pts[below], pts[last], pts[u]);
        if (turn == K::UNSURE) return false;
        if (turn * side <= 0) break;  // reflex or straight: it waits on the stack
        if (side > 0) {
          emit(below, last, u);
        } else {
          emit(u, last, below);
        }
        last = below;
        --top;
      }
      stack[++top] = last;
      stack[++top] = u;
    }
    topSide = side;
  }
  return fan(hi, -topSide);
}

}  // namespace

bool TriangulateMonotone(std::span<const Vector2> points, std::vector<int>& indices) {
  indices.clear();
  const int n = static_cast<int>(points.size());
  if (n < 3) return false;

  // One pass finds the turns along both keys; it stops as soon as neither can be monotone.
  Turns tx, ty;
  tx.in = Key<false>::Step(points[n - 1], points[0]);
  ty.in = Key<true>::Step(points[n - 1], points[0]);
  bool finite = true;
  constexpr float LARGEST = std::numeric_limits<float>::max();
  for (int i = 0; i < n; ++i) {
    const Vector2 p = points[i], q = points[i + 1 == n ? 0 : i + 1];
    finite &= (std::fabs(p.x) <= LARGEST) & (std::fabs(p.y) <= LARGEST);  // false for NaN
    const int dx = Key<false>::Step(p, q);
    if (dx == 0) return false;  // a repeated point (the same along both keys)
    tx.At(i, dx);
    ty.At(i, Key<true>::Step(p, q));
    if (tx.count > 2 && ty.count > 2) return false;
  }
  if (!finite) return false;

  bool done = false;
  if (tx.count == 2) {
    done = Sweep<false>(points, tx.first, tx.last, indices);
  } else if (ty.count == 2) {
    done = Sweep<true>(points, ty.first, ty.last, indices);
  }
  if (!done) indices.clear();
  return done;
}

}  // namespace game
