#pragma once
#include <cstddef>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "platform/data/Json.h"

// What a creature document may hold, in one table: sized from the largest
// creature the workshop can make (1000 branches, 4096 convex pieces of at
// most 8 points, 552 biobits, 4096 synapses, 4096 motor units, its scripts
// of at most 32 KiB each), with room to spare. Shipped creatures are a few
// kB, about a thousand values, seven deep. A document past any of these is
// refused with one line before anything of it is built; within them each
// reader keeps its own, smaller caps and drops what passes them. Levels
// check the creatures they add and the eggs they keep against the same
// table.
struct CreatureFileLimits {
  // The document's text, in bytes: the largest workshop creature writes
  // about 2 MB.
  static constexpr size_t kTextBytes = size_t{4} << 20;
  // Values (numbers, texts, arrays, objects) in the whole document: about
  // four times the largest workshop creature's. Parsed, a value takes 16 to
  // 64 bytes.
  static constexpr size_t kValues = 1000000;
  // Members of one object: a branch record has about 30.
  static constexpr size_t kKeysPerObject = 64;
  // One text or key, in bytes: a script of 32 KiB with its escapes.
  static constexpr size_t kStringBytes = 96 * 1024;
  // Nesting: records lie 4 deep, sprites nest within them.
  static constexpr int kDepth = 64;

  // Records of each kind.
  static constexpr size_t kJoints = 4096;         // section [0], the motor units' joints included
  static constexpr size_t kSprings = 4096;        // section [1]
  static constexpr size_t kBranches = 1000;       // section [2]
  static constexpr size_t kMuscles = 4096;        // section [3]
  static constexpr size_t kBiobits = 552;         // section [4]
  static constexpr size_t kScriptEntries = 1024;  // each of sections [5], [6] and [7]
  static constexpr size_t kHeaderEntries = 64;    // section [8]
  static constexpr size_t kPhotophores = 4096;    // section [9]
  static constexpr size_t kMotorUnits = 16384;    // in all muscles
  static constexpr size_t kSynapses = 16384;      // in all biobits
  static constexpr size_t kSprites = 4096;        // in all branches, children included
  static constexpr size_t kSpriteChildren = 256;  // of one sprite
  static constexpr int kSpriteDepth = 8;          // sprites within sprites
  static constexpr size_t kLights = 4096;         // in all branches
  // Lights named by photophores ("lids"): every step walks them. The
  // workshop adds each light it places to one photophore.
  static constexpr size_t kLidsPerPhotophore = kLights;
  static constexpr size_t kLids = 4 * kLights;  // in all photophores
  // Pairs of pieces whose boxes overlap once the creature is laid out: the
  // physics pairs them all at the first step, though a creature's own pieces
  // never collide (8 million pairs took 3 to 5 s and 400 MB; 200,000 take
  // about 0.1 s). Pieces touch only within a branch and their neighbours at
  // joints: a chain of 1000 branches of 4 pieces has 10,000 pairs, the
  // shipped creatures at most 21.
  static constexpr size_t kOverlappingPiecePairs = 200000;

  // The load of one document, its scripts included, in wall time and in
  // resident memory grown: far above what any creature takes (a shipped one
  // loads in about 20 ms and 14 MB), a backstop for what a count misses.
  static constexpr int64_t kLoadMs = 2000;
  static constexpr int64_t kLoadBytes = int64_t{160} << 20;
  // Lines one load may print, the last saying the rest are not shown.
  static constexpr int64_t kLoadLines = 200;

  // The parse's part of the table.
  static Json::Limits ParseLimits() {
    Json::Limits limits;
    limits.values = kValues;
    limits.keysPerObject = kKeysPerObject;
    limits.stringBytes = kStringBytes;
    limits.depth = kDepth;
    return limits;
  }
  // Why a parsed document passes the table ("it holds more than ..."), or
  // "" when it keeps to it. Asks LongWork::Check as it walks.
  static std::string Check(const nlohmann::ordered_json& document);
};
