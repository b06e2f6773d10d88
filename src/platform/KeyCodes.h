#pragma once
#include <cstdint>

// Key codes the game reads by name: Windows virtual-key values, as the input
// state reports them (letters and digits are their upper-case ASCII codes).
namespace KeyCode {
constexpr int kBackspace = 8;
constexpr int kTab = 9;
constexpr int kEnter = 13;
constexpr int kShift = 16;
constexpr int kCtrl = 17;
constexpr int kAlt = 18;
constexpr int kEscape = 27;
constexpr int kSpace = 32;
constexpr int kPageUp = 33;
constexpr int kPageDown = 34;
constexpr int kEnd = 35;
constexpr int kHome = 36;
constexpr int kLeft = 37;
constexpr int kUp = 38;
constexpr int kRight = 39;
constexpr int kDown = 40;
constexpr int kInsert = 45;
constexpr int kDelete = 46;
constexpr int kPadPlus = 107;
constexpr int kPadMinus = 109;
constexpr int kF1 = 112;  // F1..F12 are 112..123
constexpr int kComma = 188;
constexpr int kFullStop = 190;
constexpr int kBacktick = 192;
constexpr int kOpenBracket = 219;
constexpr int kCloseBracket = 221;
constexpr int k0 = '0', k2 = '2';
constexpr int kA = 'A', kB = 'B', kC = 'C', kD = 'D', kE = 'E', kF = 'F', kG = 'G', kH = 'H', kI = 'I', kJ = 'J',
              kK = 'K', kL = 'L', kM = 'M', kN = 'N', kO = 'O', kP = 'P', kQ = 'Q', kR = 'R', kS = 'S', kT = 'T',
              kU = 'U', kV = 'V', kW = 'W', kX = 'X', kY = 'Y', kZ = 'Z';
}  // namespace KeyCode

// Editing codes in the queue of typed characters, beside the characters
// themselves: control characters for a few keys, and 0x10000 + the key code
// for the keys that move the caret.
namespace TypedCode {
constexpr int32_t kBackspace = 8;
constexpr int32_t kTab = 9;
constexpr int32_t kEnter = 13;
constexpr int32_t kEscape = 27;
constexpr int32_t kDelete = 127;
constexpr int32_t kMoveBase = 0x10000;
constexpr int32_t kEnd = kMoveBase + KeyCode::kEnd;
constexpr int32_t kHome = kMoveBase + KeyCode::kHome;
constexpr int32_t kLeft = kMoveBase + KeyCode::kLeft;
constexpr int32_t kRight = kMoveBase + KeyCode::kRight;
}  // namespace TypedCode
