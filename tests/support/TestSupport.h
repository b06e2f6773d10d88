#pragma once
#include <string>

// The repository's root, for tests that read fixtures or data/.
inline std::string SourceDir() { return DENDRELL_SOURCE_DIR; }
