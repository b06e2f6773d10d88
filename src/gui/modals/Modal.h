#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/GuiList.h"

class ZelCanvas;
class ZelGuiElement;
class ZelGuiShape;

// A result map: text keys to text values.
using ModalResult = std::map<std::string, std::string>;

// The base of every dialog that takes over the screen: elements drawn on the
// layer "hudmodal" over an optional darkening backdrop, active from the
// moment it is opened until it closes itself with a result map, which the
// code that opened it polls.
class Modal {
 public:
  Modal();
  virtual ~Modal();
  Modal(const Modal&) = delete;
  Modal& operator=(const Modal&) = delete;

  // A black screen-sized rectangle (alpha 0.85) centred on the screen.
  void AddBackdrop();
  // Active, result forgotten, backdrop shown, then OnOpen.
  void Open();
  // Keeps an element alive with the modal and appends it to `elements`.
  template <class T>
  T* Add(std::unique_ptr<T> element) {
    T* raw = element.get();
    owned_.push_back(std::move(element));
    elements.push_back(raw);
    return raw;
  }
  template <class T>
  T* Make() {
    return Add(std::make_unique<T>());
  }

  // Nothing unless active: the backdrop takes the device size, the elements update.
  virtual void Update(ZelCanvas& canvas);
  // Called by Open (empty here).
  virtual void OnOpen();
  // Nothing unless active: every element with DrawAll on "hudmodal".
  virtual void Draw(ZelCanvas& canvas);
  // Inactive with the result; backdrop hidden; all input state cleared so
  // the key or click that closed the dialog does not reach the game.
  virtual void Close(ModalResult newResult);

  bool HasResult(const std::string& key) const;
  bool HasResultMap() const { return result.has_value(); }
  // The stored map, which is then forgotten (none when there is none).
  std::optional<ModalResult> TakeResult();

  GuiList elements;                 // drawn in order on "hudmodal"
  ZelGuiShape* backdrop = nullptr;  // or none
  bool active = false;
  std::optional<ModalResult> result;

 private:
  std::vector<std::unique_ptr<ZelGuiElement>> owned_;
};
