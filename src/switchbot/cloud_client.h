// The one HTTPS client of the process, and the warm-up that opens its
// connection to SwitchBot ahead of need.
#pragma once

#include <future>

#include "platform/http_client.h"

namespace tovik {

// The settings every SwitchBot exchange runs under.
HttpClientSettings cloud_client_settings();

// Created on first use (concurrent first users wait for the one creation),
// then shared until the process ends. A client that cannot be built ends the
// process with "HTTP client" and the failure.
HttpClient& cloud_client();

// One unsigned HEAD request to the host root with none of the program's own
// headers; whatever comes back is dropped. Ready when the head arrived or the
// request failed. Never wait on it from the UI thread.
std::future<void> warm_up_connection();

}  // namespace tovik
