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
  if (cell != nullptr || brain == nullptr) return;
  ICellMaker* maker = GetCellMaker();
  if (ErrorIf(maker == nullptr, [&] { return "no cell maker for '" + somaScript + "'"; })) return;
  // The generator is named by the script without its extension.
  Biobit* soma = maker->MakeCell(StripExtension(somaScript), *brain, nullptr, nullptr);
  if (soma == nullptr) return;
  SetCell(soma);
  Ganglion* ganglion = brain->CurrentGanglion();
  if (ganglion == nullptr) return;
  if (!std::isfinite(angle)) angle = 0.0f;
  HexTile* tile = ganglion->FindFreeTileNear(angle, soma);
  if (tile != nullptr && ganglion->CanPlaceBiobit(tile, soma, true)) soma->PlaceOnTile(tile, false);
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
