/*
 * Wraps the level's objective box: builds it into the given list, owns it and passes the menu's
 * calls on to it.
 */
#include "workshop/panels/ObjectiveBoxPanel.h"

#include "world/levels/LevelObjective.h"

ObjectiveBoxPanel::ObjectiveBoxPanel(GuiList* list) : box_(LevelObjective::Build(list)) {}

// Defined here because the header only declares LevelObjective, and unique_ptr needs the full type
// to delete it.
ObjectiveBoxPanel::~ObjectiveBoxPanel() = default;

ZelGuiElement* ObjectiveBoxPanel::Element() { return box_.get(); }

void ObjectiveBoxPanel::SetText(const std::string& text) { box_->SetText(text); }

void ObjectiveBoxPanel::FitLeftOf(float right) { box_->FitLeftOf(right); }
