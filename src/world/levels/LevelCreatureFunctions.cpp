// The level functions that check and steer the player creature: its parts,
// its brain's neurons, synapses and channels, its size and its document.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "app/MathUtils.h"
#include "app/TextUtils.h"
#include "bindings/CreatureDocument.h"
#include "bindings/ScriptInterface.h"
#include "body/limbs/Branch.h"
#include "body/Creature.h"
#include "body/limbs/Limb.h"
#include "brain/Biobit.h"
#include "brain/Brain.h"
#include "brain/Choice.h"
#include "brain/cells/Cell.h"
#include "brain/channels/IonChannel.h"
#include "brain/cells/Synapse.h"
#include "script/ScriptLimits.h"
#include "script/vm/VMConversions.h"
#include "world/levels/Level.h"
#include "world/levels/LevelBudget.h"
#include "world/levels/LevelGameFunctions.h"
#include "world/levels/LevelScriptInterface.h"
#include "world/levels/LevelWork.h"

namespace levelgame {
namespace {

const Ref<VMValue> kNoValue;
// More tiles than any brain holds: a walk up a neurite ends by then.
constexpr size_t kMaxNeuriteSteps = 100000;
// How far (world units) an organ may sit off the line through the base
// branch and still be on it, neither above nor below: a turn's rounding
// must not pick a side.
constexpr float kOnTheLine = 0.5f;

Ref<VMValue> Count(size_t n) { return VMValue::FromNumber(static_cast<float>(n)); }

// The creature's brain, or none.
Brain* BrainOf(Creature* creature) {
  Brain* brain = creature != nullptr ? creature->brain.get() : nullptr;
  // A script sees and changes the brain as it is after its frame update;
  // each function that reaches it goes through its tiles, paid for here.
  if (brain) {
    ScriptLimits::ChargeElements(static_cast<int64_t>(brain->Biobits().size()));
    brain->CatchUpAll();
  }
  return brain;
}

// Pays for a walk of every channel (or synapse) of every biobit, each
// compared by its names: two elements a piece. A brain holds at most a few
// hundred biobits, so counting them needs no look at the long-work check.
template <typename Pieces>
void PayPieces(const Brain& brain, Pieces pieces) {
  int64_t count = 0;
  for (const auto& biobit : brain.Biobits()) count += static_cast<int64_t>(pieces(*biobit).size());
  PayLevelElements(count * 2);
}
void PayChannels(const Brain& brain) {
  PayPieces(
      brain, [](const auto& biobit) -> const auto& { return biobit.Channels(); });
}
void PaySynapses(const Brain& brain) {
  PayPieces(
      brain, [](const auto& biobit) -> const auto& { return biobit.Synapses(); });
}

// The player creature, its branches paid for (each function goes through them).
Creature* PlayerBody(const LevelScriptInterface& script, const std::string& function) {
  Creature* player = PlayerCreature(script, function);
  if (player != nullptr) ScriptLimits::ChargeElements(static_cast<int64_t>(player->branches.size()));
  return player;
}

// The player creature's brain, or none.
Brain* PlayerBrain(const LevelScriptInterface& script, const std::string& function) {
  return BrainOf(PlayerCreature(script, function));
}

// Whether the branch is of the named limb; only the limb's name is lower-cased.
bool OfLimb(const Branch* branch, const std::string& wanted) {
  return branch->limb != nullptr && LowerCase(branch->limb->name) == wanted;
}

Ref<VMValue> LevelCreatureHasPart(LevelScriptInterface& script, const VMArgs& arguments) {
  CheckArgumentCount("level.creature_has_part", arguments, 1, 1);
  Creature* player = PlayerBody(script, "creature_has_part");
  if (player == nullptr) return Count(0);
  const std::string wanted = RawText(arguments, 0);
  return Count(std::count_if(player->branches.begin(), player->branches.end(),
                             [&](const Branch* branch) { return OfLimb(branch, wanted); }));
}

// Branches of a limb whose heading lies between the two angles (degrees)
// off the base branch's, to either side: a step can ask for eyes turned out
// from the nose, which see what lies ahead and to the side.
Ref<VMValue> LevelCreatureHasPartTurned(LevelScriptInterface& script, const VMArgs& arguments) {
  CheckArgumentCount("level.creature_has_part_turned", arguments, 3, 3);
  Creature* player = PlayerBody(script, "creature_has_part_turned");
  if (player == nullptr || player->baseBranch == nullptr || player->baseBranch->body == nullptr) return Count(0);
  const std::string wanted = RawText(arguments, 0);
  const float least = VMValueToFloat(arguments[1].get()), most = VMValueToFloat(arguments[2].get());
  const float heading = player->baseBranch->GetAngleDegrees();
  return Count(std::count_if(player->branches.begin(), player->branches.end(), [&](const Branch* branch) {
    if (branch->body == nullptr || !OfLimb(branch, wanted)) return false;
    const float off = std::fabs(AngleDifference(heading, branch->GetAngleDegrees()));
    return off >= least && off <= most;
  }));
}

Ref<VMValue> LevelCreatureHasMuscle(LevelScriptInterface& script, const VMArgs& arguments) {
  CheckArgumentCount("level.creature_has_muscle", arguments, 0, 0);
  Creature* player = PlayerCreature(script, "creature_has_muscle");
  return Count(player != nullptr ? player->muscles.size() : 0);
}

// The soma of the neuron a biobit belongs to: its cell's, or up the neurite
// for a tile not yet in a cell. None when no soma is reached.
Biobit* OwningSoma(Biobit* biobit) {
  if (biobit == nullptr) return nullptr;
  if (const Cell* cell = biobit->GetCell(); cell != nullptr && cell->GetSoma() != nullptr) return cell->GetSoma();
  Biobit* at = biobit;
  for (size_t steps = 0; !at->IsSoma() && steps < kMaxNeuriteSteps; ++steps) {
    Biobit* parent = at->GetParent();
    if (parent == nullptr || parent == at) break;
    at = parent;
  }
  return at->IsSoma() ? at : nullptr;
}

// Where the organ of a soma sits across the creature's length: "above" or
// "below" its base branch (world y grows downward), "" on the line or
// without an organ. Two eyes or two jets have the same name; only this
// tells them apart.
std::string OrganSide(const Creature& creature, const Biobit& soma) {
  const Branch* base = creature.baseBranch;
  if (base == nullptr || base->body == nullptr) return {};
  for (const Branch* branch : creature.branches) {
    if (branch->organ == nullptr || branch->organ->SomaId() != soma.Id() || branch->body == nullptr) continue;
    const Vector2 offset = Vector2::Subtract(branch->GetPosition(), base->GetPosition());
    const float turn = -base->GetAngleDegrees() * kDegToRad;
    const float across = offset.x * std::sin(turn) + offset.y * std::cos(turn);
    if (across < -kOnTheLine) return "above";
    if (across > kOnTheLine) return "below";
    return {};
  }
  return {};
}

// Whether the soma drives a part of the limb: the organ one of its branches
// carries, or a muscle with a unit on one of them. A jaw's motor neuron
// only chews, a fin's swims: the name alone does not tell them apart.
bool DrivesLimb(const Creature& creature, const Biobit& soma, const std::string& limb) {
  for (const Branch* branch : creature.branches) {
    if (!OfLimb(branch, limb)) continue;
    if (branch->organ != nullptr && branch->organ->SomaId() == soma.Id()) return true;
    if (branch->body == nullptr) continue;
    for (const ICreatureMuscle* muscle : creature.muscles) {
      if (muscle == nullptr || muscle->SomaId() != soma.Id()) continue;
      for (int unit = 0; unit < muscle->UnitCount(); ++unit) {
        b2Joint* joint = muscle->UnitJoint(unit);
        if (joint != nullptr && (joint->GetBodyA() == branch->body || joint->GetBodyB() == branch->body)) return true;
      }
    }
  }
  return false;
}

// A name with a mark after a colon ("arrow key:right", "eye:above",
// "motor:mouth") also asks the neuron's soma for the mark: an option set to
// that word, for above and below the side its organ sits on, or the limb
// whose part it drives.
struct MarkedName {
  std::string name;
  std::string mark;
};
MarkedName SplitMark(const std::string& text) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos) return {text, {}};
  return {text.substr(0, colon), text.substr(colon + 1)};
}
bool HasMark(const Creature& creature, const Biobit* soma, const std::string& mark) {
  if (mark.empty()) return true;
  if (soma == nullptr) return false;
  if (mark == "above" || mark == "below") return OrganSide(creature, *soma) == mark;
  const bool option = std::any_of(soma->Options().begin(), soma->Options().end(), [&](const auto& option) {
    const auto* variants = dynamic_cast<const ChoiceVariant*>(option.get());
    return variants != nullptr && LowerCase(std::string(variants->SelectedName())) == mark;
  });
  return option || DrivesLimb(creature, *soma, mark);
}

// The name may end in ":" and a mark, as creature_has_synapse's: a step can
// ask for a jet above the creature's line and one below it.
Ref<VMValue> LevelCreatureHasNeuron(LevelScriptInterface& script, const VMArgs& arguments) {
  CheckArgumentCount("level.creature_has_neuron", arguments, 1, 1);
  Creature* player = PlayerBody(script, "creature_has_neuron");
  Brain* brain = BrainOf(player);
  if (brain == nullptr) return Count(0);
  const MarkedName wanted = SplitMark(LowerText(arguments, 0));
  if (!wanted.mark.empty())
    ScriptLimits::ChargeElements(static_cast<int64_t>(brain->Biobits().size()) *
                                 static_cast<int64_t>(player->branches.size() + player->muscles.size()));
  return Count(std::count_if(brain->Biobits().begin(), brain->Biobits().end(), [&](const auto& biobit) {
    return biobit->IsSoma() && LowerCase(biobit->name) == wanted.name && HasMark(*player, biobit.get(), wanted.mark);
  }));
}

// Synapses of a type, optionally onto a neuron of one name and from one of
// another, each name with an optional mark: a tutorial step asks for a wire
// from the neuron it names (the Right key, the other eye), and a wire
// brought in from another level is not that one.
Ref<VMValue> LevelCreatureHasSynapse(LevelScriptInterface& script, const VMArgs& arguments) {
  CheckArgumentCount("level.creature_has_synapse", arguments, 1, 3);
  Creature* player = PlayerBody(script, "creature_has_synapse");
  Brain* brain = BrainOf(player);
  if (brain == nullptr) return Count(0);
  const std::string type = LowerText(arguments, 0);
  const MarkedName post = SplitMark(LowerText(arguments, 1));
  const MarkedName pre = SplitMark(LowerText(arguments, 2));
  // Every synapse's type, and the names it asks for, lower-cased and compared.
  PaySynapses(*brain);
  // A mark looks through the branches (and their muscles) for each synapse.
  if (!post.mark.empty() || !pre.mark.empty()) {
    int64_t synapses = 0;
    for (const auto& biobit : brain->Biobits()) synapses += static_cast<int64_t>(biobit->Synapses().size());
    ScriptLimits::ChargeElements(synapses * static_cast<int64_t>(player->branches.size() + player->muscles.size()));
  }
  size_t count = 0;
  for (const auto& biobit : brain->Biobits()) {
    for (const auto& synapse : biobit->Synapses()) {
      if (LowerCase(synapse->type) != type) continue;
      const bool postMatches =
          (post.name.empty() || (synapse->post != nullptr && LowerCase(synapse->post->name) == post.name)) &&
          HasMark(*player, OwningSoma(synapse->post), post.mark);
      const Biobit* from = pre.name.empty() && pre.mark.empty() ? nullptr : OwningSoma(synapse->pre);
      const bool preMatches = (pre.name.empty() || (from != nullptr && LowerCase(from->name) == pre.name)) &&
                              HasMark(*player, from, pre.mark);
      if (postMatches && preMatches) ++count;
    }
  }
  return Count(count);
}

Ref<VMValue> LevelCreatureIsSaved(LevelScriptInterface& script, const VMArgs& arguments) {
  CheckArgumentCount("level.creature_is_saved", arguments, 0, 0);
  Level* level = script.level;
  if (level == nullptr) return Count(0);
  auto found = level->variables.find("opened_save_window");
  return MakeBoolValue(found != level->variables.end() && found->second == "true");
}

// Width (x) or height (y) between the outermost branch centres.
template <float Vector2::*axis>
Ref<VMValue> LevelCreatureExtent(LevelScriptInterface& script, const VMArgs&) {
  Creature* player = PlayerBody(script, axis == &Vector2::x ? "creature_width" : "creature_height");
  if (player == nullptr) return Count(0);
  float low = 999999.0f, high = -999999.0f;
  for (const Branch* branch : player->branches) {
    if (branch->body == nullptr) continue;
    const float at = axis == &Vector2::x ? branch->body->GetPosition().x : branch->body->GetPosition().y;
    low = std::min(low, at);
    high = std::max(high, at);
  }
  return VMValue::FromNumber(high >= low ? high - low : 0.0f);
}

bool MatchesNeuron(const Biobit& biobit, const std::string& key) {
  return LowerCase(biobit.name) == key || LowerCase(biobit.look.description) == key;
}

// The neuron functions match on their one argument; without it the count
// check refuses the call.
std::string NeuronKey(const VMArgs& arguments, const char* countName) {
  CheckArgumentCount(countName, arguments, 0, 1);
  CheckArgumentCount(countName, arguments, 1, 1);
  return LowerText(arguments, 0);
}

Ref<VMValue> LevelCreatureHideNeurons(LevelScriptInterface& script, const VMArgs& arguments) {
  const std::string key = NeuronKey(arguments, "level.creature_hide_neurons");
  if (Brain* brain = PlayerBrain(script, "creature_hide_neurons")) {
    for (const auto& biobit : brain->Biobits()) {
      if (MatchesNeuron(*biobit, key)) biobit->look.hidden = true;
    }
  }
  return Count(0);
}

// Leak channels and the channels that release or sense a transmitter stay
// on whatever is asked, so a disabled neuron still rests and still talks.
template <bool enable>
Ref<VMValue> LevelSetNeuronsEnabled(LevelScriptInterface& script, const VMArgs& arguments) {
  const std::string key = NeuronKey(arguments, "level.creature_disable_neurons");
  Brain* brain = PlayerBrain(script, enable ? "creature_enable_neurons" : "creature_disable_neurons");
  if (brain == nullptr) return Count(0);
  PayChannels(*brain);
  for (const auto& biobit : brain->Biobits()) {
    if (!MatchesNeuron(*biobit, key)) continue;
    for (const auto& channel : biobit->Channels()) {
      const bool spared = LowerCase(channel->Name()).rfind("leak", 0) == 0 || channel->GetReleasedTransmitters() > 0 ||
                          channel->GetSensedTransmitters() > 0;
      channel->SetEnabled(spared || enable);
    }
  }
  return Count(0);
}

template <bool enable>
Ref<VMValue> LevelSetChannelsEnabled(LevelScriptInterface& script, const VMArgs& arguments) {
  CheckArgumentCount("level.creature_[en/dis]able_channels", arguments, 0, 1);
  Brain* brain = PlayerBrain(script, enable ? "creature_enable_channels" : "creature_disable_channels");
  if (brain == nullptr) return Count(0);
  PayChannels(*brain);
  const std::string key = LowerText(arguments, 0);
  for (const auto& biobit : brain->Biobits()) {
    for (const auto& channel : biobit->Channels()) {
      if (key.empty() || LowerCase(channel->Name()) == key || LowerCase(channel->LongName()) == key) {
        channel->SetEnabled(enable);
      }
    }
  }
  return Count(0);
}

Ref<VMValue> LevelCreatureUnablateNeurons(LevelScriptInterface& script, const VMArgs&) {
  if (Brain* brain = PlayerBrain(script, "creature_unablate_neurons")) {
    PayLevelElements(static_cast<int64_t>(brain->Cells().size()));
    for (const auto& cell : brain->Cells()) cell->ablated = false;
  }
  return kNoValue;
}

Ref<VMValue> LevelCreatureResetIons(LevelScriptInterface& script, const VMArgs&) {
  if (Brain* brain = PlayerBrain(script, "creature_reset_ions")) {
    PayLevelElements(static_cast<int64_t>(brain->Cells().size()) * 4);
    brain->ResetOutsideIons();
    for (const auto& cell : brain->Cells()) cell->ResetIons();
  }
  return kNoValue;
}

Ref<VMValue> LevelCreatureResetOptogenetics(LevelScriptInterface& script, const VMArgs&) {
  if (Brain* brain = PlayerBrain(script, "creature_reset_optogenetics")) {
    brain->optogeneticsLight = 0;
    for (const auto& biobit : brain->Biobits()) {
      biobit->SetOptoType(0);
      biobit->MarkChanged();
    }
  }
  return kNoValue;
}

Ref<VMValue> LevelCreatureJoltNeurons(LevelScriptInterface& script, const VMArgs&) {
  if (Brain* brain = PlayerBrain(script, "creature_jolt_neurons")) {
    for (const auto& biobit : brain->Biobits()) biobit->stimulation = RandomInt(0, 3);
  }
  return kNoValue;
}

Ref<VMValue> LevelGetPlayerJson(LevelScriptInterface& script, const VMArgs&) {
  Creature* player = PlayerBody(script, "get_player_json");
  if (player == nullptr) return VMValue::FromString("");
  // Part by part before it is written, then by every byte written: a
  // creature of many sprites writes far more than its parts say.
  ScriptLimits::ChargeStatements(LevelBudget::kStatementsPerPlayerJson);
  if (player->brain) ScriptLimits::ChargeElements(static_cast<int64_t>(player->brain->Biobits().size()));
  std::string text = CreatureDocument::ToJsonText(*player);
  PayLevelUnits(static_cast<int64_t>(text.size()) * LevelBudget::kJsonUnitsPerByte);
  CheckLevelWork();
  return VMValue::FromString(std::move(text));
}

const GameFunctionEntry kCreatureFunctions[] = {
    {"creature_has_part", LevelCreatureHasPart},
    // (limb, least, most): its branches turned that many degrees off the
    // creature's heading, to either side.
    {"creature_has_part_turned", LevelCreatureHasPartTurned},
    {"creature_has_muscle", LevelCreatureHasMuscle},
    {"creature_has_neuron", LevelCreatureHasNeuron},
    // (type [, post [, pre]]): the neuron names may end in ":" and a mark,
    // an option's chosen word or the organ's side, above or below.
    {"creature_has_synapse", LevelCreatureHasSynapse},
    {"creature_is_saved", LevelCreatureIsSaved},
    {"creature_width", LevelCreatureExtent<&Vector2::x>},
    {"creature_height", LevelCreatureExtent<&Vector2::y>},
    {"creature_hide_neurons", LevelCreatureHideNeurons},
    {"creature_unablate_neurons", LevelCreatureUnablateNeurons},
    {"creature_reset_ions", LevelCreatureResetIons},
    {"creature_reset_optogenetics", LevelCreatureResetOptogenetics},
    {"creature_jolt_neurons", LevelCreatureJoltNeurons},
    {"creature_disable_neurons", LevelSetNeuronsEnabled<false>},
    {"creature_enable_neurons", LevelSetNeuronsEnabled<true>},
    {"creature_disable_channels", LevelSetChannelsEnabled<false>},
    {"creature_enable_channels", LevelSetChannelsEnabled<true>},
    {"get_player_json", LevelGetPlayerJson},
};

}  // namespace

const GameFunctionEntry* CreatureFunctions(size_t& count) {
  count = std::size(kCreatureFunctions);
  return kCreatureFunctions;
}

}  // namespace levelgame
