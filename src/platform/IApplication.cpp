/*
 * Keeps PlatformState's application pointer on the one live object: the constructor claims it and
 * the destructor releases its own claim.
 */
#include "platform/IApplication.h"

#include "platform/Fatal.h"
#include "platform/PlatformState.h"

IApplication::IApplication() {
  const IApplication*& instance = PlatformState::Current().application;
  if (instance) Fatal("App has already been created");
  instance = this;
}

IApplication::~IApplication() {
  const IApplication*& instance = PlatformState::Current().application;
  if (instance == this) instance = nullptr;
}
