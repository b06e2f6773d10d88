#include "body/organs/Organ.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string_view>

#include "app/Log.h"
#include "app/TextUtils.h"
#include "app/time/TimeKeeper.h"
#include "app/SharedObjects.h"
#include "body/limbs/Branch.h"
#include "body/physics/BodyTag.h"
#include "body/physics/ContactListener.h"
#include "body/physics/ContactManager.h"
#include "body/dish/DishEngine.h"
#include "brain/Biobit.h"
#include "brain/Choice.h"
#include "brain/channels/IonChannel.h"
#include "platform/Random.h"
#include "render/sprites/ZelSprite.h"

void SoundMenu::Add(const std::string& path, bool preload) {
  sounds.push_back(path);
  if (preload) LoadSoundAsset(path);
}

SoundRef SoundMenu::PickRandom() const {
  if (sounds.empty()) return nullptr;
  auto index = static_cast<size_t>(GameRandom::Next() * static_cast<float>(sounds.size()));
  return LoadSoundAsset(sounds[std::min(index, sounds.size() - 1)]);
}

float FourDecimals(float x) {
  float sign = x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f);
  return std::trunc((x + 0.00005f * sign) * 10000.0f) / 10000.0f;
}

float OrganFrameFactor(const DishEngine* dish) {
  const TimeKeeper* keeper = dish != nullptr ? dish->Objects().timeKeeper : nullptr;
  return keeper != nullptr ? keeper->frameScale : 1.0f;
}

Organ::Organ() = default;

Organ::~Organ() {
  for (auto& listener : listeners) listener->Unregister();
  for (Branch* branch : branches) {
    if (branch->organ == this) branch->organ = nullptr;
  }
}

void Organ::AddBranch(Branch* branch) {
  if (branch == nullptr || std::find(branches.begin(), branches.end(), branch) != branches.end()) return;
  if (touchSensing && branch->body != nullptr) {
    touchScratch_.reserve(ContactManager::kUsualFixtureTouches);
    for (b2Fixture* fixture : FixturesInOrder(branch->body)) {
      auto listener = std::make_unique<ContactListener>();
      listener->Register(GetPhysicsEngine(), fixture);
      listeners.push_back(std::move(listener));
    }
  }
  branch->organ = this;
  branches.push_back(branch);
  OnBranchAdded(branch);
}

void Organ::OnTouchBranch(b2Fixture*, Branch*, b2Fixture*, Branch*) {
  Log(type + " organ class forgot to override Ontouch method for branches");
}

void Organ::OnTouchItem(b2Fixture*, Branch*, b2Fixture*, DishItem*) {
  Log(type + " organ class forgot to override Ontouch method for items");
}

void Organ::OnTouchOther(b2Fixture*, Branch*, b2Fixture*) {
  Log(type + " organ class forgot to override Ontouch method for generic things");
}

void Organ::Update() {
  if (touchSensing) {
    // Handlers may destroy bodies and branches: a touch is read only while it
    // is live, and each listener's touches are copied before dispatch.
    for (size_t i = 0; i < listeners.size();) {
      ContactListener* listener = listeners[i].get();
      if (listener->finished) {
        listeners.erase(listeners.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      ++i;
      // Most steps nothing touches: the fixture, its body and its branch are
      // loaded only for a touch.
      if (listener->touching.empty()) continue;
      b2Fixture* own = listener->fixture;
      ContactManager* manager = listener->Manager();
      if (own == nullptr || manager == nullptr) continue;
      BranchPhysics* ownPhysics = BodyBranch(own->GetBody());
      Branch* ownBranch = ownPhysics != nullptr ? ownPhysics->AsBranch() : nullptr;
      touchScratch_.assign(listener->touching.begin(), listener->touching.end());
      b2Fixture* other = nullptr;
      for (const ContactRecord& record : touchScratch_) {
        if (!manager->IsLive(record) || listener->fixture != own) continue;
        if (b2Fixture* found = record.Other(own)) other = found;
        if (other == nullptr || other->IsSensor()) continue;
        b2Body* otherBody = other->GetBody();
        switch (BodyKindOf(otherBody)) {
          case BodyKind::Branch: {
            BranchPhysics* otherPhysics = BodyBranch(otherBody);
            if (Branch* otherBranch = otherPhysics != nullptr ? otherPhysics->AsBranch() : nullptr) {
              OnTouchBranch(own, ownBranch, other, otherBranch);
            }
            break;
          }
          case BodyKind::Item: OnTouchItem(own, ownBranch, other, BodyItem(otherBody)); break;
          case BodyKind::None: OnTouchOther(own, ownBranch, other); break;
          default: break;
        }
        if (listener->fixture != own) break;  // the organ's own body went
      }
    }
  }
  sprites.Tick();
  Act();
}

void Organ::Draw(DrawLayer* layer) {
  UpdateGraphics(layer);
  for (auto& sprite : sprites) {
    if (sprite->layer == nullptr) sprite->layer = layer;
    sprite->Draw(layer, true);
  }
}

int Organ::SomaId() const { return cell != nullptr ? cell->Id() : 0; }

ZelParticleManager* DishParticles(const DishEngine* dish) {
  return dish != nullptr && dish->effects ? dish->effects->ParticleManager() : nullptr;
}

DrawLayer* DishLayer(const DishEngine* dish, const std::string& name) {
  return dish != nullptr && dish->effects ? dish->effects->Layer(name) : nullptr;
}

void Organ::Destroy() {
  for (auto& listener : listeners) listener->Unregister();
  OnRemoved();
}

namespace {
// Each sensory channel of the cell, in order, until visit says stop.
template <class Visit>
void ForSensoryChannels(Biobit* cell, Visit visit) {
  for (auto& channel : cell->Channels()) {
    if (channel == nullptr || !channel->IsSensory()) continue;
    channel->OverrideOpen(true);
    if (!channel->Timers().empty() && channel->Timers().front() != nullptr) {
      Timer& timer = *channel->Timers().front();
      timer.remaining = timer.duration;
      timer.done = timer.remaining <= 0;
    }
    if (!visit()) return;
  }
}
}  // namespace

void Organ::Stimulate(Biobit* target) {
  Biobit* soma = target != nullptr ? target : cell;
  if (soma == nullptr) return;
  ForSensoryChannels(soma, [] { return true; });
}

void Organ::StimulateFraction(float fraction, Biobit* target) {
  Biobit* soma = target != nullptr ? target : cell;
  if (soma == nullptr) return;
  // A fraction of 1 or more (or NaN, which compares false) opens them all,
  // and one of 0 or less only the first: neither needs the count, which
  // touches every channel of the soma.
  if (!(fraction < 1.0f)) {
    ForSensoryChannels(soma, [] { return true; });
    return;
  }
  if (fraction <= 0.0f) {
    ForSensoryChannels(soma, [] { return false; });
    return;
  }
  int n = 0;
  for (auto& channel : soma->Channels()) n += channel != nullptr && channel->IsSensory() ? 1 : 0;
  int k = 0;
  ForSensoryChannels(soma, [&] {
    ++k;
    return !(static_cast<float>(k) / static_cast<float>(n) > fraction);
  });
}

namespace {
bool IsAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// LowerCase(a) == LowerCase(b) without building strings for plain ASCII
// labels, which every organ reads several times per step. Lower-casing
// never maps between ASCII and other characters, so an ASCII label only
// matches another ASCII one.
bool SameLabel(const std::string& a, const std::string& b) {
  const bool ascii = IsAscii(a);
  if (ascii != IsAscii(b)) return false;
  if (!ascii) return LowerCase(a) == LowerCase(b);
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

// The same as SameLabel(option, label) for an ASCII label: only an ASCII
// option of the same length can match, and then byte for byte with the
// letters' case ignored (a byte of 0x80 or more equals no byte of label).
bool SameAsAsciiLabel(const std::string& option, std::string_view label) {
  return option.size() == label.size() && std::equal(label.begin(), label.end(), option.begin(),
                                                     [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}
}  // namespace

Choice* Organ::FindOption(const std::string& label) const {
  if (!hasCell || cell == nullptr) return nullptr;
  // The organs ask with plain ASCII labels several times per step.
  if (IsAscii(label)) {
    for (const auto& option : cell->Options()) {
      if (option != nullptr && SameAsAsciiLabel(option->label, label)) return option.get();
    }
    return nullptr;
  }
  for (const auto& option : cell->Options()) {
    if (option != nullptr && SameLabel(option->label, label)) return option.get();
  }
  return nullptr;
}

void Organ::FindOptions(const std::string_view* labels, Choice** found, int count) const {
  std::fill(found, found + count, nullptr);
  if (!hasCell || cell == nullptr) return;
  int left = count;
  for (const auto& option : cell->Options()) {
    if (option == nullptr) continue;
    for (int i = 0; i < count; ++i) {
      if (found[i] == nullptr && SameAsAsciiLabel(option->label, labels[i])) {
        found[i] = option.get();
        --left;
      }
    }
    if (left == 0) return;
  }
}

std::string Organ::GetOption(const std::string& label, const std::string& fallback) const {
  if (auto* variant = dynamic_cast<ChoiceVariant*>(FindOption(label))) return variant->GetSelected();
  return fallback;
}

float Organ::GetSliderValue(const std::string& label, float fallback) const {
  if (auto* slider = dynamic_cast<ChoiceSlider*>(FindOption(label))) return slider->value;
  return fallback;
}

Creature* Organ::GetCreature() const {
  Branch* first = FirstBranch();
  return first != nullptr ? first->creature : nullptr;
}

PhysicsEngine* Organ::GetPhysicsEngine() const { return dish != nullptr ? dish->physics.get() : nullptr; }

nlohmann::ordered_json Organ::ToJson() const {
  nlohmann::ordered_json record = nlohmann::ordered_json::object();
  record["type"] = type;
  if (cell != nullptr) record["cell"] = cell->Id();
  SaveJson(record);
  return record;
}
