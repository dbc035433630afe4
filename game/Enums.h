#pragma once

// Enumerations shared across the game's subsystems; values are the stored and compared integers.

#include "engine/core/Reflection.h"

namespace game {

/// Screen direction; for chambers, the side of an opening as the direction pointing out.
enum class Direction { Left = 0, Right = 1, Up = 2, Down = 3 };
/// Number of clockwise quarter turns on screen; Rotation90 turns Right into Down.
enum class QuarterlyRotation { RotationNone = 0, Rotation90 = 1, Rotation180 = 2, Rotation270 = 3 };
enum class AxisDirection { Horizontal = 0, Vertical = 1 };
enum class AxisDirectionSelection { Horizontal = 0, Vertical = 1, Both = 2 };
enum class HorizontalDirection { Left = 0, Right = 1 };
enum class VerticalDirection { Up = 0, Down = 1 };
enum class Axis { X = 0, Y = 1, Z = 2 };
enum class ChamberDirection { Straight = 0, Turn = 1 };
enum class ChamberType { StartingCap = 0, ProgressiveCap = 1, Tunnel = 2 };
enum class PickupType { Normal = 0, Nitro = 1, Normous = 2, New = 3, Coin = 4 };
enum class PointType { Chamber = 0, Powerup = 1 };
enum class SandboxEvent {
  GameOver = 0,
  AllBipedsSpawned = 1,
  Nauseous = 2,
  Nitro = 3,
  Normous = 4,
  Normal = 5,
  New = 6,
  Coin = 7,
  // Moments the screen answers beyond the flock's own events.
  Recovered = 8,      ///< the camera's nausea has passed; control is back
  NewBest = 9,        ///< the game's score passed the stored best (once a game)
  SpawnRefused = 10,  ///< a touch could not place the ninja there
  VideoFailed = 11    ///< the rewarded video could not be shown
};
enum class SandboxValue { Score = 0, NinjaCount = 1, DeadNinjaCount = 2, CoinCount = 3 };
enum class Difficulty { Hard = 0, Medium = 1, Easy = 2 };
enum class UnlockableType { Costume = 0, Effect = 1 };
enum class GameUIButton { MoveLeft = 0, MoveRight = 1, Jump = 2, Rotate = 3 };

}  // namespace game

// Scene and template files may write these by name.
QT_ENUM_NAMES(game::Direction, "Left", "Right", "Up", "Down")
QT_ENUM_NAMES(game::QuarterlyRotation, "RotationNone", "Rotation90", "Rotation180", "Rotation270")
QT_ENUM_NAMES(game::AxisDirection, "Horizontal", "Vertical")
QT_ENUM_NAMES(game::ChamberDirection, "Straight", "Turn")
QT_ENUM_NAMES(game::ChamberType, "StartingCap", "ProgressiveCap", "Tunnel")
QT_ENUM_NAMES(game::PickupType, "Normal", "Nitro", "Normous", "New", "Coin")
QT_ENUM_NAMES(game::PointType, "Chamber", "Powerup")
QT_ENUM_NAMES(game::SandboxEvent, "GameOver", "AllBipedsSpawned", "Nauseous", "Nitro", "Normous",
              "Normal", "New", "Coin", "Recovered", "NewBest", "SpawnRefused", "VideoFailed")
QT_ENUM_NAMES(game::SandboxValue, "Score", "NinjaCount", "DeadNinjaCount", "CoinCount")
QT_ENUM_NAMES(game::Difficulty, "Hard", "Medium", "Easy")
QT_ENUM_NAMES(game::UnlockableType, "Costume", "Effect")
QT_ENUM_NAMES(game::GameUIButton, "MoveLeft", "MoveRight", "Jump", "Rotate")
