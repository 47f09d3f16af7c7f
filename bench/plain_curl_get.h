// The yardstick of the request benchmarks: one GET sent by plain libcurl
// over a connection it keeps alive, with the given header lines, its answer
// read into memory.
#pragma once

#include <string>
#include <vector>

#include <curl/curl.h>

class PlainCurlGet {
 public:
  PlainCurlGet(const std::string& url, const std::string& ca_file, const std::vector<std::string>& lines);
  ~PlainCurlGet();
  PlainCurlGet(const PlainCurlGet&) = delete;
  PlainCurlGet& operator=(const PlainCurlGet&) = delete;

  // Sends the GET; the first call opens the connection that later ones reuse.
  bool perform();
  // The body of the last answer.
  const std::string& body() const { return body_; }

 private:
  CURL* handle_;
  curl_slist* lines_ = nullptr;
  std::string url_;
  std::string ca_file_;
  std::string body_;
};
