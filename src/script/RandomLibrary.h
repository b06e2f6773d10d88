#pragma once
class VMScope;

// Binds seed, rnd and rand (on the game's one shared generator) into a scope.
void RegisterRandomLibrary(VMScope& scope);
