#include "body/muscles/Relay.h"

#include <cmath>

#include "app/files/Assets.h"
#include "app/Log.h"
#include "body/CellMaker.h"
#include "brain/Biobit.h"
#include "brain/Brain.h"
#include "brain/Ganglion.h"

Relay::Relay() = default;

Relay::~Relay() { Unbind(); }

void Relay::Unbind() {
  if (cell != nullptr) {
    if (cell->GetRelay() == this) {
      cell->SetRelay(nextOnCell_);
    } else {
      for (auto* r = dynamic_cast<Relay*>(cell->GetRelay()); r != nullptr; r = r->nextOnCell_) {
        if (r->nextOnCell_ == this) {
          r->nextOnCell_ = nextOnCell_;
          break;
        }
      }
    }
  }
  nextOnCell_ = nullptr;
  cell = nullptr;
}

Relay::NeuronsById Relay::IndexNeurons(const Brain* brain) {
  NeuronsById neurons;
  if (brain == nullptr) return neurons;
  for (const auto& b : brain->Biobits())
    if (!b->IsDeleted()) neurons.try_emplace(b->Id(), b.get());
  return neurons;
}

bool Relay::LinkToNeuronId(int id, const NeuronsById& neurons) {
  if (brain != nullptr && id > 0) {
    if (auto found = neurons.find(id); found != neurons.end()) {
      SetCell(found->second);
      return true;
    }
  }
  Log("FAILED to find neuron with id " + std::to_string(id));
  return false;
}

bool Relay::LinkToNeuronId(int id) {
  if (brain != nullptr && id > 0) {
    for (const auto& b : brain->Biobits()) {
      if (b->Id() == id && !b->IsDeleted()) {
        SetCell(b.get());
        return true;
      }
    }
  }
  Log("FAILED to find neuron with id " + std::to_string(id));
  return false;
}

void Relay::CreateCell(float angle) {
  lackedRoom_ = false;
  if (cell != nullptr || brain == nullptr) return;
  ICellMaker* maker = GetCellMaker();
  if (ErrorIf(maker == nullptr, [&] { return "no cell maker for '" + somaScript + "'"; })) return;
  // The generator is named by the script without its extension.
  Biobit* soma = maker->MakeCell(StripExtension(somaScript), *brain, nullptr, nullptr);
  if (soma == nullptr) return;
  if (!std::isfinite(angle)) angle = 0.0f;
  HexTile* tile = FindRoom(*soma, angle);
  if (tile == nullptr) {
    lackedRoom_ = true;
    // A soma left off the grid would be taken for a broken one and its id
    // would end up in the document: the part goes without a neuron.
    soma->Destroy();
    if (!brain->noRoomReported) {
      Log("no room in the brain for the neuron of a new body part; it works without one");
      brain->noRoomReported = true;
    }
    return;
  }
  SetCell(soma);
  soma->PlaceOnTile(tile, false);
}

HexTile* Relay::FindRoom(const Biobit& soma, float angle) const {
  // The current ganglion first, then the others in their order.
  Ganglion* current = brain->CurrentGanglion();
  auto roomOn = [&](const Ganglion* ganglion) -> HexTile* {
    HexTile* tile = ganglion->FindFreeTileNear(angle, &soma);
    return tile != nullptr && ganglion->CanPlaceBiobit(tile, &soma, true) ? tile : nullptr;
  };
  if (current != nullptr) {
    if (HexTile* tile = roomOn(current)) return tile;
  }
  for (const auto& ganglion : brain->Ganglia()) {
    if (ganglion.get() == current) continue;
    if (HexTile* tile = roomOn(ganglion.get())) return tile;
  }
  return nullptr;
}

void Relay::SetCell(Biobit* soma) {
  Unbind();
  cell = soma;
  if (soma == nullptr) return;
  // Two records may name one soma: the newest relay is its back-link and the
  // others hang behind it, so that every one hears when the soma goes.
  if (auto* bound = dynamic_cast<Relay*>(soma->GetRelay())) {
    nextOnCell_ = bound;
  } else if (soma->GetRelay() != nullptr) {
    soma->GetRelay()->ForgetCell(soma);
  }
  soma->SetRelay(this);
  soma->permissions.canDelete = false;
  if (!cellGraphic.empty()) {
    soma->SetCustomGraphic(cellGraphic);
  }
}

void Relay::ForgetCell(Biobit* soma) {
  if (soma == nullptr || soma != cell) return;
  if (soma->GetRelay() == this) soma->SetRelay(nullptr);
  for (Relay* r = this; r != nullptr;) {
    Relay* next = r->nextOnCell_;
    r->nextOnCell_ = nullptr;
    if (r->cell == soma) r->cell = nullptr;
    r = next;
  }
}

std::optional<float> Relay::SomaVoltage() const {
  if (cell == nullptr) return std::nullopt;
  return cell->voltage;
}
