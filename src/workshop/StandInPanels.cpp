/*
 * Closes the modal with an empty result once Escape is hit.
 */
#include "workshop/StandInPanels.h"

#include "app/Key.h"
#include "platform/KeyCodes.h"

void StandInModal::Update(IModeCanvas&) {
  if (Key::Hit("", KeyCode::kEscape) > 0) Close({});
}
