/*
 * Passes the start-up load on to the free function; the leading :: is needed because the method
 * hides it.
 */
#include "render/SceneAssetsServices.h"

#include "render/ZelLight.h"

void SceneAssetsServices::LoadLightImage() { ::LoadLightImage(kLightFolder); }
