#pragma once
#include <memory>

#include "platform/http/HttpClient.h"

// The game's one HTTP client, reached from anywhere on the game thread.
namespace Http {

// Makes the given client current (tests install a FakeHttpClient); the one
// before it is shut down.
void Install(std::unique_ptr<HttpClient> client);

// The current client; a libcurl client with default options when none was
// installed.
HttpClient& Get();

// Dispatches finished requests of the current client (the update's
// asynchronous-event step); nothing when there is none.
void DispatchCompletions();

// Shuts the current client down and drops it.
void Shutdown();

}  // namespace Http
