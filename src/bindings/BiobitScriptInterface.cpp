/*
 * Runs cell scripts on a biobit and answers what they call, read and set on the cell object. Load
 * finds the interface for a script, and Run points it at the target before the program starts, so
 * Call, Get and Set work on that biobit. Options are created only when the target had none as the
 * run began; otherwise the script reads the selections already there. A script that belongs to a
 * document is rolled back when it faults, and caps limit what a script may add. BoundCellScripts
 * applies scripts by hash or by name.
 */
#include "bindings/BiobitScriptInterface.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "app/files/Assets.h"
#include "app/Log.h"
#include "app/TextUtils.h"
#include "bindings/DocumentScripts.h"
#include "bindings/ScriptCache.h"
#include "bindings/ScriptText.h"
#include "brain/Biobit.h"
#include "brain/Bundle.h"
#include "brain/cells/Cell.h"
#include "brain/Choice.h"
#include "brain/channels/IonChannel.h"
#include "brain/cells/NeuriteTypes.h"
#include "platform/data/Numbers.h"
#include "script/ScriptLimits.h"
#include "script/vm/VMConversions.h"

namespace {

// What a cell script can change on a biobit, kept so that a faulted
// document script leaves the biobit as it was.
class BiobitState {
 public:
  // Options are copied as choices, because a script can change the selection inside an existing
  // one. Channels need only a copy of the pointer list, since a script adds channels but has no
  // call that edits one. The bundle is held by pointer, so the lengths of its pending lists are
  // recorded beside it.
  explicit BiobitState(const Biobit& b)
      : name(b.name),
        description(b.look.description),
        text(b.look.text),
        graphic(b.look.graphic),
        neuriteType(b.NeuriteType()),
        canMove(b.permissions.canMove),
        canConnect(b.permissions.canConnect),
        canAccept(b.permissions.canAcceptConnections),
        canDelete(b.permissions.canDelete),
        capacitance(b.membrane.capacitance),
        resistance(b.membrane.resistance),
        startingVoltage(b.membrane.startingVoltage),
        simulateAxons(b.GetCell() && b.GetCell()->simulateAxons),
        options(CopyChoices(&b.Options())),
        channels(b.Channels()),
        bundle(b.GetBundle()),
        bundleNames(b.GetBundle() ? b.GetBundle()->pendingNames.size() : 0),
        bundleNumbers(b.GetBundle() ? b.GetBundle()->pendingDirections.size() : 0) {}

  void Restore(Biobit& b) const {
    b.name = name;
    b.look.description = description;
    b.look.text = text;
    b.look.graphic = graphic;
    if (b.NeuriteType() != neuriteType) b.SetNeuriteType(neuriteType);
    b.permissions.canMove = canMove;
    b.permissions.canConnect = canConnect;
    b.permissions.canAcceptConnections = canAccept;
    b.permissions.canDelete = canDelete;
    b.membrane.capacitance = capacitance;
    b.membrane.resistance = resistance;
    b.membrane.startingVoltage = startingVoltage;
    // simulateAxons lives on the cell, so without a cell there is nothing to put back.
    if (b.GetCell()) b.GetCell()->simulateAxons = simulateAxons;
    b.RestoreOptionsAndChannels(options, channels);
    // Brings back the earlier bundle pointer, or none, which drops a bundle the script made
    // itself.
    b.RestoreBundle(bundle);
    if (b.GetBundle()) {
      // The old bundle may have gained names during the run. They are appended at the end, so
      // cutting to the old length removes just those: 2 before and 3 added leaves 2. The minimum
      // keeps resize from padding a list that is already shorter.
      b.GetBundle()->pendingNames.resize(std::min(b.GetBundle()->pendingNames.size(), bundleNames));
      b.GetBundle()->pendingDirections.resize(std::min(b.GetBundle()->pendingDirections.size(), bundleNumbers));
    }
  }

 private:
  std::string name, description, text, graphic;
  int neuriteType;
  bool canMove, canConnect, canAccept, canDelete;
  float capacitance, resistance, startingVoltage;
  bool simulateAxons;
  ChoiceList options;
  std::vector<std::shared_ptr<IonChannel>> channels;
  std::shared_ptr<Bundle> bundle;
  // Lengths of the bundle's two pending lists before the run, 0 without a bundle.
  size_t bundleNames, bundleNumbers;
};

// Pays for a walk of the cell's options: each option looked at, and the
// label text compared (LabelIs).
void PayOptionWalk(size_t options, int64_t comparedUnits) {
  ScriptLimits::ChargeElements(static_cast<int64_t>(options));
  ScriptLimits::ChargeWork(comparedUnits);
}

// An option's texts fit what a creature file may hold of it, so that what a
// script makes saves and loads back; said once a creature when not.
bool OptionTextsFit(const VMArgs& arguments, size_t texts, DocumentScripts* document) {
  std::vector<std::string> names;
  // texts counts the label as well: add_variants passes 5 for a label and up to four names,
  // add_slider passes 1 and so has no names to check.
  for (size_t i = 1; i < texts; ++i) names.push_back(RawText(arguments, i));
  if (ChoiceTextsFit(RawText(arguments, 0), names)) return true;
  SayCapOnce(document, DocumentCap::OptionText,
             "ERROR: an option's label or variant name may have " + std::to_string(DocumentLimits::kOptionTextBytes) +
                 " bytes; an option with a longer one is not added");
  return false;
}

}  // namespace

std::string BiobitScriptInterface::ProgramText(const std::string& fileText) {
  // The appended call makes a run of the program run the script's initialize function. It is added
  // before PrepareScriptText, so it is prepared together with the file's text.
  return PrepareScriptText(fileText + "initialize();");
}

BiobitScriptInterface* BiobitScriptInterface::Load(const std::string& name) {
  // The extension is optional in a script name, so it is cut before the name is checked and looked
  // up.
  const std::string cut = StripExtension(name);
  if (!CheckScriptPathName(cut, "cell script")) return nullptr;
  static const ScriptFileRule rule{ScriptKind::Cell, "cells/", &BiobitScriptInterface::ProgramText, false};
  // The lookup gets the name in lower case, along with the name as it was written. The cast relies
  // on the rule above, which asks for the Cell kind.
  return static_cast<BiobitScriptInterface*>(LoadGameScript(rule, LowerCase(cut), cut));
}

void BiobitScriptInterface::ApplyToBiobit(Biobit& target) const {
  // One interface serves every biobit: each run re-points it.
  const_cast<BiobitScriptInterface*>(this)->Run(target);
}

void BiobitScriptInterface::Run(Biobit& target) {
  // Without a program the target is left alone, and even its script hash is not set.
  if (!program) return;
  biobit = &target;
  target.SetScriptHash(hash);
  // Decided before the program starts and fixed for the run. Testing at each call would refuse the
  // second option, since the first one makes the list non-empty.
  createOptions = target.Options().empty();
  BiobitDelegate* delegate = BiobitDelegate::GetInstance();
  program->DefineDelegate("registercell", Ref<IVMDelegate>(delegate));
  // Set anew in each run, so a value an earlier run assigned to one of these names does not carry
  // over.
  RegisterNeuriteConstants(
      [this](const std::string& constant, float value) { program->SetVariable(constant, VMValue::FromNumber(value)); });
  Ref<ScriptInterface> outer = delegate->current;
  delegate->current = Ref<ScriptInterface>(this);
  if (document) {
    // The snapshot has no script hash, so a biobit rolled back after a fault still carries the
    // hash set above. It is taken before the program runs and used only when the run reports
    // failure.
    BiobitState before(target);
    if (!RunScriptProgram(*this, "cell")) before.Restore(target);
    delegate->current = outer;
  } else {
    RunScriptProgram(*this, "cell");
  }
}

namespace {
// A cell's scripts add so many channels, options and bundle names, and no
// more: the brain runs every channel each substep, and a stranger's loop
// would add thousands.
bool RoomFor(size_t count, const char* what) {
  // count is the size before the addition, so the last allowed entry is added at kMostPerCell - 1.
  if (count < DocumentLimits::kMostPerCell) return true;
  // Said once a document: a loop would say it thousands of times.
  DocumentScripts* document = CurrentDocumentScripts();
  // Channels, options and bundle names share this one flag, so after the first cap reached the
  // others are refused silently. Without a document there is no flag to keep and the message comes
  // each time.
  if (document == nullptr || !document->perCellCapSaid) {
    LogFault(std::string("a cell may have ") + std::to_string(DocumentLimits::kMostPerCell) + " " + what +
             "; no more are added");
  }
  if (document != nullptr) document->perCellCapSaid = true;
  return false;
}
}  // namespace

void BiobitScriptInterface::AddChannel(const VMArgs& arguments) {
  if (!RoomFor(biobit->Channels().size(), "channels")) return;
  // The first argument is read both as text and as a number. Text that is not empty wins and is
  // taken as a script name; otherwise a number from 1 up is taken as a script hash.
  std::string name = RawText(arguments, 0);
  float number = RawNumber(arguments, 0);
  int channelHash = ToIntChecked(number);
  // The option is optional in the script's call and becomes empty text when left out.
  std::string option = arguments.size() > 1 ? VMValueToString(arguments[1].get()) : std::string();
  if (!name.empty()) {
    // A refused name adds no channel, and the script goes on.
    if (!CheckScriptPathName(StripExtension(name), "channel script")) return;
    biobit->AddChannel(IonChannel::CreateByName(biobit, name, option));
  } else if (channelHash >= 1) {
    biobit->AddChannel(IonChannel::CreateByHash(biobit, channelHash, option));
  } else {
    LogFault("invalid ion channel!    name = '" + name + "'  ||  hash = '" + std::to_string(channelHash) + "'");
  }
}

void BiobitScriptInterface::SetDefaultOption(const std::string& label, const VMValue* value) {
  // Lowered once here, so that each comparison in the loop can use it as it is.
  const std::string lower = LowerCase(label);
  const ChoiceList& options = biobit->Options();
  int64_t compared = 0;
  for (const auto& option : options) {
    // The walk goes on after a match, so several options with the same label all take the value.
    if (!option || !LabelIs(option->label, lower, &compared)) continue;
    if (auto* variants = dynamic_cast<ChoiceVariant*>(option.get())) {
      std::string wanted = RawText(value);
      // Leaves only the loop, not the method, so the walk is still paid for below.
      if (wanted.empty()) break;
      variants->Select(wanted, &compared);
    } else if (auto* slider = dynamic_cast<ChoiceSlider*>(option.get())) {
      float wanted = RawNumber(value);
      if (!CheckFinite(wanted, "cell.set_default_option")) break;
      slider->SetValue(wanted);
    }
  }
  // Charged at the full option count, even when the loop ended early.
  PayOptionWalk(options.size(), compared);
}

std::string BiobitScriptInterface::SelectedOption(const std::string& label) {
  int64_t compared = 0;
  std::shared_ptr<Choice> option = FindChoiceByName(biobit->Options(), label, &compared);
  // Paid before the result is looked at, so a search that finds nothing costs as much as one that
  // succeeds.
  PayOptionWalk(biobit->Options().size(), compared);
  if (!option) {
    // The label as far as a line shows it: a script may pass thousands of letters.
    LogFault("ERROR: can't find option '" + label.substr(0, 80) + (label.size() > 80 ? "...'" : "'"));
    return "";
  }
  if (auto* variants = dynamic_cast<ChoiceVariant*>(option.get())) return variants->GetSelected();
  // Sliders answer with their value as text, so a script gets text for both kinds of option.
  if (auto* slider = dynamic_cast<ChoiceSlider*>(option.get())) return Utf16ToUtf8(NumberTextU16(slider->value));
  return "";
}

Ref<VMValue> BiobitScriptInterface::Call(VMScope&, const std::string& name, const VMArgs& arguments) {
  // The cell object has nothing to act on until a Run has set a target.
  if (!biobit) return Ref<VMValue>();
  if (name == "add_channel") {
    CheckArgumentCount("cell.add_channel", arguments, 1, 2);
    AddChannel(arguments);
  } else if (name == "add_to_bundle") {
    CheckArgumentCount("cell.add_to_bundle", arguments, 2, 2);
    float number = RawNumber(arguments, 1);
    // Checked before the bundle is made, so a bad direction does not leave an empty bundle behind.
    if (!CheckFinite(number, "cell.add_to_bundle")) return Ref<VMValue>();
    // The room check below reads the bundle's list, so the bundle has to exist first.
    if (!biobit->GetBundle()) biobit->MakeBundle();
    if (!RoomFor(biobit->GetBundle()->pendingNames.size(), "bundle names")) return Ref<VMValue>();
    // Name and direction are added together, one of each per call. BiobitGenerator takes them from
    // the backs of both lists in step, so a name without its direction would shift the pairs.
    biobit->GetBundle()->pendingNames.push_back(RawText(arguments, 0));
    biobit->GetBundle()->pendingDirections.push_back(ToIntChecked(number));
  } else if (name == "add_variants" || name == "add_varients") {
    // Both spellings of the call arrive here, and messages use the first.
    CheckArgumentCount("cell.add_variants", arguments, 3, 5);
    // On a biobit that came with options the call does nothing, so the selections made earlier
    // survive a new run of the script.
    if (!createOptions || !RoomFor(biobit->Options().size(), "options")) return Ref<VMValue>();
    if (!OptionTextsFit(arguments, 5, document)) return Ref<VMValue>();
    auto variants = std::make_shared<ChoiceVariant>();
    variants->SetVariants(RawText(arguments, 0), RawText(arguments, 1), RawText(arguments, 2), RawText(arguments, 3),
                          RawText(arguments, 4), 0);
    biobit->AddOption(variants);
  } else if (name == "add_slider") {
    CheckArgumentCount("cell.add_slider", arguments, 3, 4);
    if (!createOptions || !RoomFor(biobit->Options().size(), "options")) return Ref<VMValue>();
    if (!OptionTextsFit(arguments, 1, document)) return Ref<VMValue>();
    float a = RawNumber(arguments, 1), b = RawNumber(arguments, 2), c = RawNumber(arguments, 3);
    if (!CheckFinite(a, "cell.add_slider") || !CheckFinite(b, "cell.add_slider") || !CheckFinite(c, "cell.add_slider"))
      return Ref<VMValue>();
    // With three arguments the middle is computed: a label with 0 and 10 gives 0, 5, 10. With four
    // the script names it: 0, 2 and 10 give a minimum of 0, a middle of 2 and a maximum of 10.
    float minimum = a, middle = (a + b) * 0.5f, maximum = b;
    if (arguments.size() == 4) {
      middle = b;
      maximum = c;
    }
    auto slider = std::make_shared<ChoiceSlider>();
    slider->Setup(RawText(arguments, 0), minimum, middle, maximum, middle);
    biobit->AddOption(slider);
  } else if (name == "set_default_option") {
    CheckArgumentCount("cell.set_default_option", arguments, 2, 2);
    // Defaults apply only in the run that creates the options; later they would overwrite the
    // selection the biobit came with.
    if (createOptions) SetDefaultOption(RawText(arguments, 0), arguments[1].get());
  } else if (name == "get_selected_option") {
    CheckArgumentCount("cell.get_selected_option", arguments, 1, 1);
    return TextResult(SelectedOption(RawText(arguments, 0)), "cell.get_selected_option");
  } else if (name == "print") {
    LogFault("Need to be in debug mode to print dazuv params!");
  } else if (name == "add_option") {
  } else {
    LogFault("===== ERROR: No context for calling '" + name + "' found in internal object");
  }
  return Ref<VMValue>();
}

Ref<VMValue> BiobitScriptInterface::Get(VMScope&, const std::string& name) {
  if (!biobit) return Ref<VMValue>();
  const Biobit& b = *biobit;
  if (name == "name") return TextResult(b.name, "cell.name");
  if (name == "desc") return TextResult(b.look.description, "cell.desc");
  if (name == "text") return TextResult(b.look.text, "cell.text");
  if (name == "graphic") return TextResult(b.look.graphic, "cell.graphic");
  if (name == "type") return VMValue::FromNumber(static_cast<float>(b.NeuriteType()));
  if (name == "can_move") return MakeBoolValue(b.permissions.canMove);
  if (name == "can_connect") return MakeBoolValue(b.permissions.canConnect);
  if (name == "can_accept_connections") return MakeBoolValue(b.permissions.canAcceptConnections);
  if (name == "can_delete") return MakeBoolValue(b.permissions.canDelete);
  // These names can be read but have no stored value of their own, so the answer is a constant 0,
  // even after a script has set efferent.
  if (name == "efferent" || name == "optionlabel" || name == "option") return VMValue::FromNumber(0.0f);
  if (name == "capacitance") return VMValue::FromNumber(b.membrane.capacitance);
  if (name == "resistance") return VMValue::FromNumber(b.membrane.resistance);
  if (name == "starting_voltage") return VMValue::FromNumber(b.membrane.startingVoltage);
  // Reads as true while the biobit has no cell, although setting it then has no effect.
  if (name == "simulate_axons") return MakeBoolValue(!b.GetCell() || b.GetCell()->simulateAxons);
  LogFault("===== ERROR: No context for getting '" + name + "' found in internal cell object");
  return Ref<VMValue>();
}

void BiobitScriptInterface::Set(VMScope&, const std::string& name, const Ref<VMValue>& value) {
  if (!biobit) return;
  Biobit& b = *biobit;
  // The value is read both ways up front, and the branch for the property uses the one it needs.
  const std::string text = RawText(value.get());
  const float number = RawNumber(value.get());
  const std::string what = "cell." + name;
  // The texts stay with the creature: counted as it keeps them.
  auto keep = [&](std::string& field) {
    // Both the old and the new length are passed, as the new text takes the old one's place. When
    // the bytes are refused, the field keeps its old text.
    if (KeepTextBytes(document, field.size(), text.size(), what)) field = text;
  };
  if (name == "name") {
    keep(b.name);
  } else if (name == "desc") {
    keep(b.look.description);
  } else if (name == "text") {
    keep(b.look.text);
  } else if (name == "graphic") {
    // Empty text skips the path check, so a script can clear the graphic.
    if (text.empty() || CheckScriptPathName(text, "graphic")) keep(b.look.graphic);
  } else if (name == "optionlabel" || name == "option") {
  } else if (!CheckFinite(number, what)) {
    // Every other property takes a number.
  } else if (name == "type") {
    b.SetNeuriteType(ToIntChecked(number));
  } else if (name == "can_move") {
    // Flags are true for numbers above zero: 0.5 turns one on, while 0 and -1 turn it off.
    b.permissions.canMove = number > 0.0f;
  } else if (name == "can_connect") {
    b.permissions.canConnect = number > 0.0f;
  } else if (name == "can_accept_connections") {
    b.permissions.canAcceptConnections = number > 0.0f;
  } else if (name == "can_delete") {
    b.permissions.canDelete = number > 0.0f;
  } else if (name == "efferent") {
    // One property drives two flags in opposite directions: 1 lets the biobit move but not
    // connect, 0 lets it connect but not move. A later can_move or can_connect overrides its half.
    b.permissions.canMove = number > 0.0f;
    b.permissions.canConnect = number <= 0.0f;
  } else if (name == "capacitance") {
    b.membrane.capacitance = number;
  } else if (name == "resistance") {
    b.membrane.resistance = number;
  } else if (name == "starting_voltage") {
    b.membrane.startingVoltage = number;
  } else if (name == "simulate_axons") {
    // Stored on the cell, so it holds for the other biobits of that cell too. Without a cell the
    // value is dropped.
    if (b.GetCell()) b.GetCell()->simulateAxons = number > 0.0f;
  } else {
    LogFault("===== ERROR: No context for setting '" + name + "' found in internal cell object");
  }
}

void BoundCellScripts::ApplyToBiobit(Biobit& biobit, int hash) {
  // The biobit's brain goes into the lookup along with the hash, whereas CellScriptSource looks up
  // without a brain.
  ScriptInterface* script = ResolveScript(ScriptKind::Cell, hash, biobit.GetBrain());
  if (!script) {
    // The hash is kept, so the biobit still saves under it; it does nothing
    // meanwhile, which must not pass unseen.
    Log("ERROR: could not find a cell script with hash " + std::to_string(hash) + " for biobit " +
        std::to_string(biobit.Id()) + "; it keeps its defaults");
    // Run normally records the hash, but it is not reached on this path.
    biobit.SetScriptHash(hash);
    return;
  }
  static_cast<BiobitScriptInterface*>(script)->ApplyToBiobit(biobit);
}

void BoundCellScripts::ApplyByName(Biobit& biobit, const std::string& scriptName) {
  // When the script cannot be loaded, the biobit stays as it was, its script hash included.
  if (BiobitScriptInterface* script = BiobitScriptInterface::Load(scriptName)) script->ApplyToBiobit(biobit);
}

const std::string* CellScriptSource(int hash) {
  ScriptInterface* script = ResolveScript(ScriptKind::Cell, hash, nullptr);
  // Points into the script's own text, so it must not be used after that script is gone.
  return script ? &script->source : nullptr;
}
