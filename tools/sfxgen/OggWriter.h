#pragma once
#include <string>
#include <vector>

// Encodes mono float samples (-1..1) as Ogg Vorbis at a VBR quality
// (-0.1 lowest .. 1.0 highest) and writes the file. False on any failure.
bool WriteOggVorbis(const std::string& path, const std::vector<float>& samples, int rate, float quality);
