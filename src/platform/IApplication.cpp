#include "platform/IApplication.h"

#include "platform/Fatal.h"

namespace {
const IApplication* theInstance = nullptr;
}

IApplication::IApplication() {
  if (theInstance) Fatal("App has already been created");
  theInstance = this;
}

IApplication::~IApplication() {
  if (theInstance == this) theInstance = nullptr;
}
