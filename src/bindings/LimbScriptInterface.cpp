/*
 * Compiles a limb script into two programs, one ending in metadata() and one in makebranches(),
 * and turns what they call and assign into changes on a limb. RunMetadata and RunMakeBranches bind
 * the target first; Call, Get and Set then act on that bound limb. Scripts name branches by their
 * index in the limb's branch list. Metadata has to run before makebranches(), because add_svg
 * picks its folder from the limb's category.
 */
#include "bindings/LimbScriptInterface.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <vector>

#include "app/AppState.h"
#include "app/files/Assets.h"
#include "app/Log.h"
#include "app/TextUtils.h"
#include "bindings/GeneratorRegistry.h"
#include "bindings/ScriptText.h"
#include "body/limbs/Branch.h"
#include "body/limbs/LimbCategories.h"
#include "body/limbs/LimbFromSvg.h"
#include "body/limbs/LimbTarget.h"
#include "body/limbs/LimbDrawing.h"
#include "geometry/svg/SVG.h"
#include "platform/data/Numbers.h"
#include "script/vm/VM.h"
#include "script/vm/VMConversions.h"

namespace {

// Lets go of both programs of a limb script and their variables.
void DisposeLimbScript(LimbScriptInterface& script) {
  script.Dispose();
  // The second program is let go by hand, its variables first, so what they hold is released even
  // if something else still refers to the program.
  if (script.metadataProgram) script.metadataProgram->ClearVariables();
  script.metadataProgram = Ref<VMScope>();
}

// The game's limb scripts, kept by its AppState. The programs and their
// interfaces hold each other: going, these let go of the programs first.
struct LimbScripts {
  static constexpr SharedSlot kSlot = SharedSlot::kLimbScripts;
  std::map<std::string, Ref<LimbScriptInterface>> loaded;  // by lower-case name
  // Replaced by a reload, kept: a generator made before it may still point at them.
  std::vector<Ref<LimbScriptInterface>> retired;
  LimbScripts() = default;
  // A copy would share the same scripts, and its destructor would dispose them while the first
  // still uses them.
  LimbScripts(const LimbScripts&) = delete;
  LimbScripts& operator=(const LimbScripts&) = delete;
  ~LimbScripts() {
    for (auto& [key, script] : loaded) DisposeLimbScript(*script);
    for (auto& script : retired) DisposeLimbScript(*script);
  }
};

LimbScripts& LimbState() { return appState->Owned<LimbScripts>(); }
std::map<std::string, Ref<LimbScriptInterface>>& Loaded() { return LimbState().loaded; }

bool FiniteOrReport(float value, const std::string& call) { return CheckFinite(value, call); }

}  // namespace

void RegisterLimbCategoryConstants(VMScope& scope) {
  for (int i = 0; i < kLimbCategoryCount; ++i) {
    // Each category's lower-case name stands for its index, so a script can assign a category by
    // name and Set receives the number.
    scope.SetVariable(LowerCase(GetLimbCategoryName(i)), VMValue::FromNumber(static_cast<float>(i)));
  }
}

// Only a script whose two programs both compiled is cached; after a failure the next call tries
// the file again.
LimbScriptInterface* LimbScriptInterface::Load(const std::string& scriptName) {
  ScriptVM::Instance();
  const std::string key = LowerCase(scriptName);
  auto found = Loaded().find(key);
  if (found != Loaded().end()) return found->second.get();
  if (!IsGeneratorName(scriptName, true)) {
    Log("ERROR: refused the limb script name '" + scriptName + "'");
    return nullptr;
  }
  const std::string path = "limbs/" + StripExtension(scriptName) + ".mc";
  const std::string text = LoadTextAsset(path);
  if (text.empty()) {
    // Not compiled: its programs would only fail on their missing entries.
    Log("ERROR: " + path + " not found!");
    return nullptr;
  }
  Ref<LimbScriptInterface> script = MakeRef<LimbScriptInterface>();
  script->name = scriptName;
  script->source = text + "metadata();";
  if (!script->Compile()) return nullptr;
  // Compile leaves its result in program, so the metadata program is moved aside before the second
  // compile replaces it. From then on program is the makebranches() one.
  script->metadataProgram = script->program;
  script->source = text + "makebranches();";
  if (!script->Compile()) return nullptr;
  LimbDelegate* delegate = LimbDelegate::GetInstance();
  // The programs keep separate variables, so both need the delegate and the category constants.
  for (VMScope* program : {script->program.get(), script->metadataProgram.get()}) {
    program->DefineDelegate("registerlimb", Ref<IVMDelegate>(delegate));
    RegisterLimbCategoryConstants(*program);
  }
  Loaded()[key] = script;
  return script.get();
}

// Moves the scripts aside instead of freeing them, so pointers handed out by Load stay valid while
// the next Load of a name reads its file again.
void LimbScriptInterface::ClearLoaded() {
  LimbScripts& state = LimbState();
  for (auto& [key, script] : state.loaded) state.retired.push_back(script);
  state.loaded.clear();
}

void LimbScriptInterface::Run(VMScope& which) {
  // Set at each run because all limb scripts share one delegate, and registerlimb() must find the
  // script that is running now.
  LimbDelegate::GetInstance()->current = Ref<ScriptInterface>(this);
  // Holds the program for the whole run, even if the run makes its interface let go of it.
  Ref<VMScope> keep(&which);
  if (InContainedRun()) {
    keep->Run();
  } else {
    RunTrusted(*keep);
  }
}

void LimbScriptInterface::RunMetadata(ILimbTarget& target) {
  limb = &target;
  if (metadataProgram) Run(*metadataProgram);
}

void LimbScriptInterface::RunMakeBranches(ILimbTarget& target, Creature* forCreature) {
  limb = &target;
  // The creature is set before the run, because organs made during it need it.
  target.creature = forCreature;
  creature = forCreature;
  if (program) Run(*program);
}

// With three branches 0 to 2 are valid; 3 or -1 gives null, which callers treat as nothing to do.
Branch* LimbScriptInterface::BranchAt(const VMArgs& arguments, size_t index) const {
  const int at = ToIntChecked(RawNumber(arguments, index));
  const auto& branches = limb->Branches();
  return at >= 0 && at < static_cast<int>(branches.size()) ? branches[static_cast<size_t>(at)] : nullptr;
}

// Takes parent index, x, y and then the outline as coordinate pairs; nine arguments are the
// smallest triangle. Returns the new branch's index for later calls, or -1 when nothing was added.
int LimbScriptInterface::AddPoly(const VMArgs& arguments) {
  CheckArgumentCount("limb.add_poly", arguments, 9, INT32_MAX);
  b2World* world = limb->World();
  if (!world) {
    Log("ERROR: limb.add_poly needs a limb in a dish");
    return -1;
  }
  const float x = RawNumber(arguments, 1);
  const float y = RawNumber(arguments, 2);
  std::vector<Vector2> points;
  // Pairs start at argument 3: nine arguments give i = 3, 5 and 7, so three points. A lone last
  // coordinate is dropped.
  for (size_t i = 3; i + 1 < arguments.size(); i += 2)
    points.emplace_back(RawNumber(arguments, i), RawNumber(arguments, i + 1));
  for (const Vector2& p : points) {
    if (!FiniteOrReport(p.x, "limb.add_poly") || !FiniteOrReport(p.y, "limb.add_poly")) return -1;
  }
  if (!FiniteOrReport(x, "limb.add_poly") || !FiniteOrReport(y, "limb.add_poly")) return -1;
  Polygon outline;
  outline.SetColor(Polygon::ValidateVerts(MakeSharedVertices(points)), 1, 1, 1, 1);
  std::vector<Polygon> pieces;
  std::shared_ptr<Polygon> hull;
  // The count is taken after ValidateVerts, not from the arguments. Too few vertices and an
  // outline that yields no usable pieces both end in the report below.
  if (outline.vertices.size() >= 3) {
    std::vector<Polygon> convex = outline.Decompose();
    if (!convex.empty()) hull = convex.front().hull;
    pieces = FixtureReadyPieces(convex, Vector2(0.0f, 0.0f));
  }
  if (pieces.empty()) {
    Log("ERROR: limb.add_poly needs at least three vertices around an area");
    return -1;
  }
  std::unique_ptr<BranchPoly> made =
      BranchPoly::Create(world, Vector2(x, y), 0.0f, std::move(pieces), limb->filter, std::nullopt);
  if (!made || !made->body) return -1;
  made->SetHull(hull);
  // The parent is looked up before the new branch joins the list, so a branch cannot become its
  // own parent. For the first branch the index is not read, which makes it a root; a later index
  // out of range also leaves the branch without a parent.
  const auto& branches = limb->Branches();
  Branch* parent = nullptr;
  if (!branches.empty()) {
    const int at = ToIntChecked(RawNumber(arguments, 0));
    if (at >= 0 && at < static_cast<int>(branches.size())) parent = branches[static_cast<size_t>(at)];
  }
  Branch* added = limb->AddBranch(std::move(made));
  // A target may refuse the branch, as LimbTemplate does.
  if (!added) return -1;
  if (parent) added->SetParent(parent, true);
  return static_cast<int>(limb->Branches().size()) - 1;
}

// Returns BuildLimbFromSvg's result, or 0 when the drawing is refused or has no layers.
int LimbScriptInterface::AddSvg(const VMArgs& arguments) {
  CheckArgumentCount("limb.add_svg", arguments, 2, 2);
  const std::string file = RawText(arguments, 0);
  const float drawingScale = RawNumber(arguments, 1);
  if (!FiniteOrReport(drawingScale, "limb.add_svg")) return 0;
  if (!CheckScriptPathName(file, "limb drawing")) return 0;
  const std::string path = "limbs/" + LowerCase(GetLimbCategoryName(limb->category)) + "/" + file;
  SvgRef drawing = LoadSvgAsset(path, 0.0f, 0.5f);
  // A drawing that did not load has no layers; said, or the limb is just absent.
  if (!drawing || drawing->layers.empty()) {
    Log("ERROR: limb drawing '" + path + "' is missing or has no layers");
    return 0;
  }
  return BuildLimbFromSvg(*limb, std::shared_ptr<const SVG>(drawing), drawingScale);
}

void LimbScriptInterface::SetNeuronGraphic(const std::string& graphic) {
  if (CheckScriptPathName(graphic, "neuron graphic")) limb->SetNeuronGraphic(graphic);
}

// Takes a branch index, the organ's name and optionally a neuron graphic. With entire set, the
// branches below join this branch's organ instead of getting their own.
void LimbScriptInterface::Organ(const VMArgs& arguments, bool entire) {
  CheckArgumentCount("limb.organ", arguments, 2, 3);
  Branch* branch = BranchAt(arguments, 0);
  if (!branch) return;
  const bool made = limb->MakeOrgan(*branch, RawText(arguments, 1));
  // The graphic is set even when no organ was made; a name that is empty without its extension
  // counts as none.
  if (arguments.size() > 2 && !StripExtension(RawText(arguments, 2)).empty()) SetNeuronGraphic(RawText(arguments, 2));
  if (!entire || !made) return;
  for (Branch* below : branch->CollectDescendants(limb->Branches(), false, false)) limb->AddToOrgan(*branch, *below);
}

// An unknown call is logged and the script goes on, whereas in a light script it is a fault. Calls
// other than add_poly and add_svg return an empty value.
Ref<VMValue> LimbScriptInterface::Call(VMScope&, const std::string& callName, const VMArgs& arguments) {
  if (!limb) return Ref<VMValue>();
  ILimbTarget& target = *limb;
  // Reaches only the branches that exist at this moment: set_drag, set_density and
  // cannot_attach_other_limbs do nothing for branches added after them.
  auto eachBranch = [&](auto change) {
    for (Branch* branch : target.Branches()) change(*branch);
  };
  if (callName == "add_poly") return VMValue::FromNumber(static_cast<float>(AddPoly(arguments)));
  if (callName == "add_svg") return VMValue::FromNumber(static_cast<float>(AddSvg(arguments)));
  if (callName == "organ" || callName == "entire_organ") {
    Organ(arguments, callName == "entire_organ");
  } else if (callName == "set_neuron_graphic") {
    CheckArgumentCount("limb.set_neuron_graphic", arguments, 1, 1);
    SetNeuronGraphic(RawText(arguments, 0));
  } else if (callName == "set_bouyancy" || callName == "set_shape_drag") {
    CheckArgumentCount("limb." + callName, arguments, 2, 2);
    const float value = RawNumber(arguments, 1);
    Branch* branch = BranchAt(arguments, 0);
    if (!branch || !FiniteOrReport(value, "limb." + callName)) return Ref<VMValue>();
    if (callName == "set_bouyancy") {
      branch->buoyancy = value;
    } else {
      branch->drag = value;
    }
  } else if (callName == "set_drag") {
    CheckArgumentCount("limb.set_drag", arguments, 1, 1);
    const float value = RawNumber(arguments, 0);
    if (FiniteOrReport(value, "limb.set_drag")) eachBranch([value](Branch& b) { b.drag = value; });
  } else if (callName == "set_density") {
    CheckArgumentCount("limb.set_density", arguments, 1, 1);
    const float value = RawNumber(arguments, 0);
    if (!FiniteOrReport(value, "limb.set_density")) return Ref<VMValue>();
    if (value < 0) {
      Log("ERROR: refused a negative density for limb.set_density");
      return Ref<VMValue>();
    }
    eachBranch([value](Branch& b) {
      // The whole material is read, changed and set back, so its other values stay as they were.
      BranchMaterial material = b.Material();
      material.density = value;
      b.SetMaterial(material);
    });
  } else if (callName == "set_shape_skipedge") {
    CheckArgumentCount("limb.set_shape_skipedge", arguments, 2, 2);
    if (Branch* branch = BranchAt(arguments, 0)) branch->SetShieldedEdge(ToIntChecked(RawNumber(arguments, 1)));
  } else if (callName == "set_collisioncategory" || callName == "set_collisionmask") {
    CheckArgumentCount("limb." + callName, arguments, 1, 1);
    const int bit = ToIntChecked(RawNumber(arguments, 0));
    // The filter's masks have 16 bits, so only 0 to 15 name one; other numbers are ignored without
    // a message.
    if (bit < 0 || bit > 15) return Ref<VMValue>();
    const auto mask = static_cast<uint16_t>(1u << bit);
    // Categories are only ever added, while the mask bit is toggled: from 0xFFFF, bit 2 gives
    // 0xFFFB, and the same call again gives 0xFFFF back. add_poly reads the filter when it creates
    // a branch, so a script makes these calls before adding the shapes they are for.
    if (callName == "set_collisioncategory") {
      target.filter.categoryBits = static_cast<uint16_t>(target.filter.categoryBits | mask);
    } else {
      target.filter.maskBits = static_cast<uint16_t>(target.filter.maskBits ^ mask);
    }
  } else if (callName == "set_collisiongroup") {
    CheckArgumentCount("limb.set_collisiongroup", arguments, 1, 1);
    // Clamped before narrowing: 40000 becomes 32767, where a plain cast would give -25536. In
    // Box2D the sign matters, as a shared positive group always collides and a shared negative one
    // never does.
    const int group = std::clamp(ToIntChecked(RawNumber(arguments, 0)), INT16_MIN, INT16_MAX);
    target.filter.groupIndex = static_cast<int16_t>(group);
  } else if (callName == "cannot_attach_other_limbs") {
    eachBranch([](Branch& b) {
      b.attachable = false;  // kept in the document, so a reloaded limb still refuses
      b.acceptsLimbs = false;
    });
  } else {
    Log("===== ERROR: No context for '" + callName + "' found in internal object");
  }
  return Ref<VMValue>();
}

Ref<VMValue> LimbScriptInterface::Get(VMScope&, const std::string& property) {
  if (!limb) return Ref<VMValue>();
  if (property == "name") return VMValue::FromString(limb->name);
  if (property == "desc") return VMValue::FromString(limb->description);
  if (property == "icon") return VMValue::FromString(limb->icon);
  if (property == "category") return VMValue::FromNumber(static_cast<float>(limb->category));
  if (property == "scale") return VMValue::FromNumber(limb->scale);
  Log("===== ERROR: No context for getting '" + property + "' found in internal limb object");
  return Ref<VMValue>();
}

void LimbScriptInterface::Set(VMScope&, const std::string& property, const Ref<VMValue>& value) {
  if (!limb) return;
  const std::string text = RawText(value.get());
  const float number = RawNumber(value.get());
  // The folder comes from the script's own name, not the limb's, so icons are looked for beside
  // the script.
  const std::string folder = DirectoryOfPath(name);
  if (property == "name") {
    limb->name = text;
    // Naming the limb also sets a default icon: in script "birds/wing" the name "Long Wing" gives
    // "birds/long wing_icon". A script wanting another icon has to assign it after the name, or it
    // is overwritten here.
    limb->icon = folder + "/" + LowerCase(text) + "_icon";
  } else if (property == "desc") {
    limb->description = text;
  } else if (property == "icon") {
    limb->icon = folder + "/" + text;
  } else if (property == "category") {
    limb->category = ToIntChecked(number);
  } else if (property == "scale") {
    // A number that is not finite is reported and the former scale stays, such as the one MakeLimb
    // gave.
    if (FiniteOrReport(number, "limb.scale")) limb->scale = number;
  } else {
    Log("===== ERROR: No context for setting '" + property + "' found in internal limb object");
  }
}
