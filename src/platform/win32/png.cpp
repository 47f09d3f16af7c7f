// PNG decoding through the Windows Imaging Component, fed from memory.
#include "platform/png.h"

#include <windows.h>

#include <wincodec.h>

#include <string>
#include <utility>

namespace tovik {
namespace {

// The code appears as an unsigned decimal number: E_FAIL, 0x80004005, reads 2147500037.
SystemError png_error(const std::string& what, HRESULT result) {
  return SystemError{"PNG image: " + what + " (HRESULT " +
                     std::to_string(static_cast<unsigned long>(result)) + ")"};
}

// Owns one COM reference and releases it at the end of the scope, so each early return in
// decode_png cleans up. Not copyable, since two copies would release the same reference twice.
template <class T>
struct Released {
  T* pointer = nullptr;
  Released() = default;
  Released(const Released&) = delete;
  Released& operator=(const Released&) = delete;
  ~Released() {
    if (pointer != nullptr) pointer->Release();
  }
  // For a call that hands back a new reference. It does not release one already held, so use it
  // only while the pointer is null.
  T** out() { return &pointer; }
  T* operator->() const { return pointer; }
};

// COM for the calling thread for as long as the decoding lasts; a thread
// that has it already keeps its own apartment.
class ComScope {
 public:
  ComScope() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComScope() {
    // Only a successful start is balanced, and S_FALSE, for a thread already in this mode, is one.
    // On a thread of the other mode the start fails and there is nothing to undo.
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  HRESULT result_;
};

}  // namespace

Result<RgbaImage, SystemError> decode_png(std::span<const std::uint8_t> bytes) {
  // The stream takes its length as a 32-bit DWORD, which would cut a larger size.
  if (bytes.size() > UINT32_MAX) return SystemError{"PNG image: too large"};
  // Declared before the interface holders, so it is destroyed after them: they must release while
  // COM is still up.
  ComScope com;
  Released<IWICImagingFactory> factory;
  HRESULT result = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IWICImagingFactory, reinterpret_cast<void**>(factory.out()));
  if (FAILED(result)) return png_error("no imaging component", result);
  Released<IWICStream> stream;
  result = factory->CreateStream(stream.out());
  if (SUCCEEDED(result)) {
    // The stream reads from the caller's memory and makes no copy, so the bytes must stay in place
    // until the pixels are copied out.
    result = stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
  }
  if (FAILED(result)) return png_error("cannot read the bytes", result);
  Released<IWICBitmapDecoder> decoder;
  result = factory->CreateDecoder(GUID_ContainerFormatPng, nullptr, decoder.out());
  // From here a failure is carried along in result: the later steps are skipped, and one check
  // reports it.
  if (SUCCEEDED(result)) result = decoder->Initialize(stream.pointer, WICDecodeMetadataCacheOnDemand);
  Released<IWICBitmapFrameDecode> frame;
  if (SUCCEEDED(result)) result = decoder->GetFrame(0, frame.out());
  if (FAILED(result)) return png_error("not a PNG image", result);
  // B G R A is the one 32-bit order that every converter has.
  Released<IWICBitmapSource> bgra;
  result = WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, frame.pointer, bgra.out());
  UINT width = 0, height = 0;
  if (SUCCEEDED(result)) result = bgra->GetSize(&width, &height);
  if (FAILED(result)) return png_error("unsupported pixel format", result);
  // Checked before any memory is taken. At the limit the pixels need 16384 * 16384 * 4 =
  // 1073741824 bytes, which still fits the UINT that CopyPixels takes.
  if (width == 0 || height == 0 || width > 16384 || height > 16384) return SystemError{"PNG image: bad size"};
  RgbaImage image{.width = width, .height = height, .pixels = {}};
  image.pixels.resize(std::size_t{width} * height * 4);
  // A null rectangle means the whole image; width * 4 is the length of a row without padding.
  result = bgra->CopyPixels(nullptr, width * 4, static_cast<UINT>(image.pixels.size()), image.pixels.data());
  if (FAILED(result)) return png_error("cannot read the pixels", result);
  // Swapping the first and third byte of each pixel turns B G R A into R G B A; green and alpha
  // stay in place.
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) std::swap(image.pixels[i], image.pixels[i + 2]);
  return image;
}

}  // namespace tovik
