/*
 * Checks the geometry and random helpers of ExtensionMethods: quarter turns of directions, plane
 * and space rotations, vector arithmetic, random signs and picks, and transform resets. Direction
 * results are compared with full tables, and related helpers are also run against each other so
 * that the tables cannot drift apart. The random tests record draws from a known state, rewind,
 * and expect the helpers to consume the same sequence. Only the transform tests need a scene,
 * which their fixture creates and unloads.
 */
#include "game/geometry/ExtensionMethods.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/core/Lifecycle.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "game/generation/RandomGen.h"

namespace game {
namespace {

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using D = Direction;
using R = QuarterlyRotation;

// The order matters: the expected arrays and the rows of the tables below are indexed by position
// in this list. The same holds for ROTATIONS and the columns of the rotation table.
constexpr D DIRECTIONS[] = {D::Left, D::Right, D::Up, D::Down};
constexpr R ROTATIONS[] = {R::RotationNone, R::Rotation90, R::Rotation180, R::Rotation270};

void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(DirectionTest, InverseAndSameAxis) {
  const D inverse[] = {D::Right, D::Left, D::Down, D::Up};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(ExtensionMethods::Inverse(DIRECTIONS[i]), inverse[i]);
    EXPECT_EQ(ExtensionMethods::Inverse(ExtensionMethods::Inverse(DIRECTIONS[i])), DIRECTIONS[i]);
  }
  // Rows and columns Left, Right, Up, Down.
  const bool same[4][4] = {{true, true, false, false},
                           {true, true, false, false},
                           {false, false, true, true},
                           {false, false, true, true}};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      EXPECT_EQ(ExtensionMethods::SameAxis(DIRECTIONS[i], DIRECTIONS[j]), same[i][j])
          << i << "," << j;
}

TEST(DirectionTest, RotateClockwiseTable) {
  // Rows Left, Right, Up, Down; columns RotationNone, 90, 180, 270.
  const D table[4][4] = {{D::Left, D::Up, D::Right, D::Down},
                         {D::Right, D::Down, D::Left, D::Up},
                         {D::Up, D::Right, D::Down, D::Left},
                         {D::Down, D::Left, D::Up, D::Right}};
  for (int i = 0; i < 4; ++i) {
    for (int r = 0; r < 4; ++r)
      EXPECT_EQ(ExtensionMethods::RotateClockwise(DIRECTIONS[i], ROTATIONS[r]), table[i][r])
          << i << "," << r;
    // Four quarter turns must close the circle, for example Left, Up, Right, Down and back to
    // Left.
    D d = DIRECTIONS[i];
    for (int k = 0; k < 4; ++k) d = ExtensionMethods::RotateClockwise(d, R::Rotation90);
    EXPECT_EQ(d, DIRECTIONS[i]);
  }
}

TEST(DirectionTest, GetClockwiseRotationTable) {
  // Rows: direction Left, Right, Up, Down; columns: desired Left, Right, Up, Down.
  const R table[4][4] = {{R::RotationNone, R::Rotation180, R::Rotation90, R::Rotation270},
                         {R::Rotation180, R::RotationNone, R::Rotation270, R::Rotation90},
                         {R::Rotation270, R::Rotation90, R::RotationNone, R::Rotation180},
                         {R::Rotation90, R::Rotation270, R::Rotation180, R::RotationNone}};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      const R r = ExtensionMethods::GetClockwiseRotation(DIRECTIONS[i], DIRECTIONS[j]);
      EXPECT_EQ(r, table[i][j]) << i << "," << j;
      // Ties the two helpers together: the rotation found must really carry the first direction to
      // the second. For Left to Down it is Rotation270, and Left turned by 270 is Down in the
      // table above.
      EXPECT_EQ(ExtensionMethods::RotateClockwise(DIRECTIONS[i], r), DIRECTIONS[j]);
    }
  }
}

TEST(ExtensionMethodsTest, Towards) {
  struct Case {
    float f, target, step, expected;
  };
  // The sign of the step is ignored, so 0 toward 10 by -3 gives 3, and a step of 20 from 10 stops
  // at 0 instead of passing it. The 1e8 case needs the target itself returned: adding the float
  // difference to 1e8 would give 0 and lose the 0.1.
  const Case cases[] = {
      {5, 5, 1, 5},    {0, 10, -3, 3},           {10, 0, 20, 0}, {10, 0, 3, 7},
      {-2, -5, 1, -3}, {1e8f, 0.1f, 2e8f, 0.1f},  // within reach gives the target exactly
      {4, 4.5f, 0, 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExtensionMethods::Towards(c.f, c.target, c.step), c.expected)
        << c.f << " " << c.target << " " << c.step;
}

TEST(ExtensionMethodsTest, Append) {
  struct Case {
    int n, i, expected;
  };
  // The first number is shifted by the digits of the second and the two are added: 12 * 100 + 34 =
  // 1234. A zero or negative second number causes no shift, so 5 and 0 give 5, and 3 and -4 give
  // -1. A negative first number still adds, so -1 and 23 give -100 + 23 = -77.
  const Case cases[] = {{12, 34, 1234}, {5, 7, 57}, {1, 10, 110}, {5, 0, 5},
                        {3, -4, -1},    {0, 9, 9},  {-1, 23, -77}};
  for (const Case& c : cases)
    EXPECT_EQ(ExtensionMethods::Append(c.n, c.i), c.expected) << c.n << " " << c.i;
  // Results beyond 32 bits wrap instead of overflowing (checked by the sanitizer build).
  EXPECT_EQ(ExtensionMethods::Append(0, INT_MAX), INT_MAX);
  // INT_MAX has ten digits, so the 1 is shifted to 10000000000. The expected value is built in 64
  // bits and then cut to 32, which gives -737418241.
  EXPECT_EQ(ExtensionMethods::Append(1, INT_MAX),
            static_cast<int>(static_cast<uint32_t>(10000000000ull + INT_MAX)));
  // No result is compared; the call is made only so that an overflow on the way would be caught.
  ExtensionMethods::Append(INT_MIN, INT_MAX);
}

TEST(ExtensionMethodsTest, PlaneRotations) {
  // Angles are in degrees with y pointing up, so clockwise takes +x to -y and counterclockwise
  // takes it to +y.
  const Vector2 cw = ExtensionMethods::RotateClockwise({1, 0}, 90);
  EXPECT_NEAR(cw.x, 0, 1e-6f);
  EXPECT_NEAR(cw.y, -1, 1e-6f);
  const Vector2 ccw = ExtensionMethods::RotateCounterClockwise({1, 0}, 90);
  EXPECT_NEAR(ccw.x, 0, 1e-6f);
  EXPECT_NEAR(ccw.y, 1, 1e-6f);
  const Vector2 back =
      ExtensionMethods::RotateCounterClockwise(ExtensionMethods::RotateClockwise({3, -2}, 37), 37);
  EXPECT_NEAR(back.x, 3, 1e-5f);
  EXPECT_NEAR(back.y, -2, 1e-5f);
}

TEST(ExtensionMethodsTest, RotateAround) {
  const Vector3 pivot{2, 3, 0};
  const Quaternion quarter = Quaternion::AngleAxis(90, {0, 0, 1});
  EXPECT_EQ(ExtensionMethods::RotateAround(pivot, pivot, quarter), pivot);
  // The offset from the pivot is turned, not the point itself: (3,3) lies at offset (1,0), which
  // becomes (0,1) and lands on (2,4). In the list below, (2,1) has offset (0,-2), which becomes
  // (2,0) and lands on (4,3).
  ExpectNear(ExtensionMethods::RotateAround({3, 3, 0}, pivot, quarter), {2, 4, 0});

  const std::vector<Vector3> points = {{3, 3, 0}, {2, 1, 0}};
  const std::vector<Vector3> turned = ExtensionMethods::RotateAround(points, pivot, quarter);
  ASSERT_EQ(turned.size(), 2u);
  ExpectNear(turned[0], {2, 4, 0});
  ExpectNear(turned[1], {4, 3, 0});
  EXPECT_EQ(points[0], Vector3(3, 3, 0));  // input unchanged
}

TEST(ExtensionMethodsTest, RotateInSelfAndWorldSpace) {
  const Quaternion start = Quaternion::AngleAxis(90, {0, 0, 1});
  // The two spaces differ only in the order of multiplication. Self applies the new turn before
  // the start rotation, World applies it after, so a start that is not the identity is needed to
  // tell them apart.
  const Quaternion self = ExtensionMethods::Rotate(start, 90, {1, 0, 0}, engine::Space::Self);
  const Quaternion world = ExtensionMethods::Rotate(start, 90, {1, 0, 0}, engine::Space::World);
  // Self turns about the rotated x axis (world y), world about world x.
  ExpectNear(self * Vector3(0, 0, 1),
             start * (Quaternion::AngleAxis(90, {1, 0, 0}) * Vector3(0, 0, 1)));
  ExpectNear(self * Vector3(0, 0, 1), {1, 0, 0});
  ExpectNear(world * Vector3(1, 0, 0), {0, 0, 1});

  // This overload takes and returns Euler angles in degrees. The second case shows that a turn of
  // -90 from zero is reported as 270, not as a negative angle.
  ExpectNear(ExtensionMethods::Rotate(Vector3{0, 0, 90}, 90, {0, 0, 1}, engine::Space::World),
             {0, 0, 180}, 1e-3f);
  ExpectNear(ExtensionMethods::Rotate(Vector3{0, 0, 0}, -90, {0, 0, 1}, engine::Space::Self),
             {0, 0, 270}, 1e-3f);
}

TEST(ExtensionMethodsTest, ComponentWise) {
  EXPECT_EQ(ExtensionMethods::Abs({-1, 2, -3}), Vector3(1, 2, 3));
  EXPECT_EQ(ExtensionMethods::Divide({6, -4, 1}, {3, 2, 4}), Vector3(2, -2, 0.25f));
  ExpectNear(ExtensionMethods::AtSlope({1, -1, 0}, {0, 1, 0}), {1, 0, 0});
  const Vector3 n = Vector3(1, 1, 0).Normalized();
  // The part of the vector along the normal is removed. Here the dot product is -2 / sqrt(2), and
  // taking that much of the normal away from (0,-2) adds (1,1), leaving (1,-1).
  const Vector3 along = ExtensionMethods::AtSlope({0, -2, 0}, n);
  EXPECT_NEAR(Vector3::Dot(along, n), 0, 1e-6f);
  ExpectNear(along, {1, -1, 0});
  const std::vector<Vector3> pts = {{0, 0, 0}, {2, 0, 0}, {2, 4, 0}, {0, 4, 2}};
  EXPECT_EQ(ExtensionMethods::Centroid(pts), Vector3(1, 2, 0.5f));
  // An empty list must give the zero vector, since dividing by its count would yield NaN.
  EXPECT_EQ(ExtensionMethods::Centroid(std::vector<Vector3>{}), Vector3(0, 0, 0));
}

TEST(ExtensionMethodsTest, RandomDirectionsDrawOncePerSelectedComponent) {
  engine::Random::SetState({5, 6, 7, 8});
  const engine::Random::State start = engine::Random::state();
  std::vector<int> draws;
  // Six draws are recorded: one for each of the three scalar calls, two for the selected y and z,
  // and one left over to check the position in the stream.
  for (int i = 0; i < 6; ++i) draws.push_back(engine::Random::Range(0, 2));

  engine::Random::SetState(start);
  EXPECT_EQ(ExtensionMethods::RandomDirection(2.5f), draws[0] == 1 ? 2.5f : -2.5f);
  EXPECT_EQ(ExtensionMethods::RandomDirection(7), draws[1] == 1 ? 7 : -7);
  EXPECT_EQ(ExtensionMethods::RandomDirection(short{3}), draws[2] == 1 ? 3 : -3);
  // Only y and z are selected: x keeps its sign and costs no draw.
  const Vector3 v = ExtensionMethods::RandomDirections({1, 1, 1}, false, true, true);
  EXPECT_EQ(v, Vector3(1, draws[3] == 0 ? -1.0f : 1.0f, draws[4] == 0 ? -1.0f : 1.0f));
  // Matches the sixth recorded draw only if the calls above consumed exactly five. An extra draw
  // for the unselected x would shift the sequence.
  EXPECT_EQ(engine::Random::Range(0, 2), draws[5]);

  // Negating INT_MIN does not fit in an int, so both signs must give the same value. Several
  // rounds make it likely that both branches are taken.
  for (int i = 0; i < 8; ++i) {
    const int r = ExtensionMethods::RandomDirection(INT_MIN);
    EXPECT_EQ(r, INT_MIN);  // wraps onto itself either way, without overflow
  }
}

TEST(ExtensionMethodsTest, RandomPicksFollowTheGenerator) {
  RandomGen gen;
  const std::vector<int> one = {42};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(ExtensionMethods::Random(one, gen), 42);

  const std::vector<int> many = {10, 11, 12, 13, 14, 15, 16};
  RandomGen copy;
  // Constructing the copy gave it a state of its own, so it has to be overwritten before the two
  // can run in step. The bound 7 used below is the size of the list and is exclusive.
  copy.SetState(gen.state());
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(ExtensionMethods::Random(many, gen), many[copy.Range(0, 7)]);

  // The overload without a generator draws from the shared one, so the state is set twice: once to
  // learn the index and once for the call itself.
  engine::Random::SetState({9, 9, 9, 9});
  const int index = engine::Random::Range(0, 7);
  engine::Random::SetState({9, 9, 9, 9});
  EXPECT_EQ(ExtensionMethods::Random(many), many[index]);
}

// Scenes and lifecycle state are global to the engine, so they are cleared before and after each
// test to keep objects from leaking into the next one.
class TransformHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SceneManager::UnloadAll();
    engine::Lifecycle::ResetAll();
    scene = engine::SceneManager::CreateEmptyScene("geometry");
  }
  void TearDown() override {
    engine::SceneManager::UnloadAll();
    engine::Lifecycle::ResetAll();
  }
  engine::Scene* scene = nullptr;
};

TEST_F(TransformHelpersTest, ResetLocalAndReset) {
  engine::Transform* parent = scene->CreateGameObject("parent")->transform();
  engine::Transform* child = scene->CreateGameObject("child", parent)->transform();
  // The parent is moved, turned and scaled so that local and world values of the child differ.
  // With an untouched parent, ResetLocal and Reset could not be told apart.
  parent->SetLocalPosition({4, -2, 0});
  parent->SetLocalRotation(Quaternion::RollDeg(90));
  parent->SetLocalScale({2, 2, 1});
  child->SetLocalPosition({1, 1, 0});
  child->SetLocalRotation(Quaternion::RollDeg(30));
  child->SetLocalScale({3, 3, 3});

  ExtensionMethods::ResetLocal(child);
  EXPECT_EQ(child->localPosition(), Vector3(0, 0, 0));
  EXPECT_EQ(child->localRotation(), Quaternion::identity());
  EXPECT_EQ(child->localScale(), Vector3(1, 1, 1));
  ExpectNear(child->position(), {4, -2, 0});

  child->SetLocalPosition({1, 1, 0});
  child->SetLocalScale({3, 3, 3});
  // Position and rotation are reset in world space here, so the child ends at the world origin
  // despite its parent. Scale is still reset locally, which means the parent's scale of 2 keeps
  // acting on the child.
  ExtensionMethods::Reset(child);
  ExpectNear(child->position(), {0, 0, 0}, 1e-4f);
  EXPECT_LT(Quaternion::Angle(child->rotation(), Quaternion::identity()), 1e-2f);
  EXPECT_EQ(child->localScale(), Vector3(1, 1, 1));

  // Both helpers must accept a null transform and simply return.
  ExtensionMethods::Reset(nullptr);
  ExtensionMethods::ResetLocal(nullptr);
}

}  // namespace
}  // namespace game
