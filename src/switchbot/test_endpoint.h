// Test flavour only (CMake option TOVIK_TEST_FLAVOUR): points the SwitchBot
// client at a substitute cloud. Not compiled into the product build.
#pragma once

#include <string>

namespace tovik {

// base_url: e.g. "https://127.0.0.1:PORT/v1.1"; host_url: "https://127.0.0.1:PORT/";
// ca_file: a PEM file with the authority that signed the server's certificate.
// Call before the first request or warm-up, while no other thread uses the client.
void use_test_endpoint(std::string base_url, std::string host_url, std::string ca_file);

// The same from TOVIK_TEST_CLOUD_URL (the host root, e.g.
// "https://127.0.0.1:PORT") and TOVIK_TEST_CLOUD_CA; does nothing when
// TOVIK_TEST_CLOUD_URL is unset or empty.
void use_test_endpoint_from_environment();

}  // namespace tovik
