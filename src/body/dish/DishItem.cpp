/*
 * Frees the item's physics body through its dish and marks it dead.
 */
#include "body/dish/DishItem.h"

#include "body/dish/DishEngine.h"

void DishItem::Destroy() {
  if (body != nullptr && dish != nullptr && dish->physics) dish->physics->DestroyBody(body);
  dead = true;
}
