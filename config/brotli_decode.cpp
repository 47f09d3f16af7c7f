/*
 * Decodes a stream in a single call, since the whole input and all the room it may use are given
 * at once.
 */
#include "config/brotli_decode.h"

#include <brotli/decode.h>

#include <memory>

namespace tovik {

std::optional<std::string> brotli_decode(std::span<const std::uint8_t> stream, std::size_t plain_size) {
  const std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) {
    return std::nullopt;
  }
  // One byte of room beyond the expected size shows a stream that is longer
  // than the table says.
  std::string plain(plain_size + 1, '\0');
  std::size_t available_in = stream.size();
  const std::uint8_t* next_in = stream.data();
  std::size_t available_out = plain.size();
  auto* next_out = reinterpret_cast<std::uint8_t*>(plain.data());
  const BrotliDecoderResult result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in,
                                                                   &available_out, &next_out, nullptr);
  const std::size_t decoded = plain.size() - available_out;
  // Three checks, as success alone says only that one stream ended: input left over means trailing
  // bytes, and a stream one byte too long fits the spare byte and shows only in the count.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0 || decoded != plain_size) {
    return std::nullopt;
  }
  plain.resize(plain_size);
  return plain;
}

}  // namespace tovik
