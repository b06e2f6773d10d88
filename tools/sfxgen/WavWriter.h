#pragma once
#include <string>
#include <vector>

// Writes mono float samples (-1..1, clamped) as a 16-bit PCM WAV file.
// False on any failure.
bool WriteWav(const std::string& path, const std::vector<float>& samples, int rate);
