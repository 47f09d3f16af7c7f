/*
 * Sets up one easy handle in the constructor and runs it again on every perform(), which lets
 * libcurl reuse the connection while the answer collects in body_.
 */
#include "plain_curl_get.h"

namespace {

// libcurl delivers the body in pieces; returning anything but the number of bytes received would
// abort the transfer.
size_t keep(char* data, size_t size, size_t count, void* body) {
  static_cast<std::string*>(body)->append(data, size * count);
  return size * count;
}

}  // namespace

PlainCurlGet::PlainCurlGet(const std::string& url, const std::string& ca_file,
                           const std::vector<std::string>& lines)
    : handle_(curl_easy_init()), url_(url), ca_file_(ca_file) {
  for (const std::string& line : lines) lines_ = curl_slist_append(lines_, line.c_str());
  curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, lines_);
  curl_easy_setopt(handle_, CURLOPT_URL, url_.c_str());
  curl_easy_setopt(handle_, CURLOPT_CAINFO, ca_file_.c_str());
  curl_easy_setopt(handle_, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(handle_, CURLOPT_TIMEOUT, 15L);
  curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, keep);
  curl_easy_setopt(handle_, CURLOPT_WRITEDATA, &body_);
}

PlainCurlGet::~PlainCurlGet() {
  // The handle still refers to the header list, so it goes first.
  curl_easy_cleanup(handle_);
  curl_slist_free_all(lines_);
}

bool PlainCurlGet::perform() {
  body_.clear();
  return curl_easy_perform(handle_) == CURLE_OK;
}
