/*
 * Destroys an item's body through the dish's physics, if present, and marks the item dead either
 * way.
 */
#include "body/DishItem.h"

#include "body/DishEngine.h"

void DishItem::Destroy() {
  if (body != nullptr && dish != nullptr && dish->physics) dish->physics->DestroyBody(body);
  dead = true;
}
