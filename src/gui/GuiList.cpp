#include "gui/GuiList.h"

#include "app/AppState.h"
#include "gui/ZelCanvas.h"
#include "gui/ZelGuiElement.h"
#include "platform/ConsolePrint.h"

namespace {
struct TopGuiList {
  static constexpr SharedSlot kSlot = SharedSlot::kTopGuiList;
  GuiList elements;
};

GuiList& TopList() { return appState->Owned<TopGuiList>().elements; }
}  // namespace

void UpdateGuiList(ZelCanvas& canvas, const GuiList& list) {
  // Index loop: an element's update may append to the list it is in.
  for (size_t i = 0; i < list.size(); ++i) list[i]->Update(canvas);
}

void DrawGuiList(const std::string& layerName, ZelCanvas& canvas, const GuiList& list) {
  for (size_t i = 0; i < list.size(); ++i) {
    ZelGuiElement* element = list[i];
    const std::string& name = element->layerName.empty() ? layerName : element->layerName;
    DrawLayer* layer = canvas.FindLayer(name);
    if (layer == nullptr) {
      ConsolePrint("trying to draw gui element at invalid layer '" + element->layerName + "'");
      continue;
    }
    element->DrawAll(*layer);
  }
}

void AddTopLabel(ZelGuiElement* label, bool atFront) {
  if (label == nullptr) return;
  GuiList& list = TopList();
  if (atFront) {
    list.insert(list.begin(), label);
  } else {
    list.push_back(label);
  }
}

void DrawTopLabels(ZelCanvas& canvas, const std::string& layerName) {
  // Drawing a deferred label does not queue it again (its pending mark is
  // set), so the copy holds everything this frame queued.
  GuiList labels = TopList();
  DrawGuiList(layerName, canvas, labels);
  TopList().clear();
}

void ClearTopLabels() { TopList().clear(); }

const GuiList& TopLabels() { return TopList(); }
