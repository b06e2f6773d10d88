#pragma once
class VMScope;

// Binds PI, TWOPI, HALFPI and the 25 mathematics functions into a scope;
// sin goes into the root of the scope's chain (unless the root has a sin).
void RegisterMathLibrary(VMScope& scope);
// The mathematics library, then the random-number library.
void RegisterStandardLibrary(VMScope& scope);
