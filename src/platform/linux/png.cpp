// PNG decoding through GdkPixbuf's loader, fed from memory.
#include "platform/png.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <memory>
#include <string>

namespace tovik {
namespace {

struct ObjectUnref {
  void operator()(void* object) const { g_object_unref(object); }
};
using LoaderPtr = std::unique_ptr<GdkPixbufLoader, ObjectUnref>;

SystemError png_error(std::string message) { return SystemError{"PNG image: " + std::move(message)}; }

// Takes the error's message and frees it.
std::string take_message(GError* error) {
  // A failure that left no GError still gets a text. The message is copied here because the next
  // call frees it.
  std::string message = error != nullptr ? error->message : "unreadable";
  // This nulls only the local copy of the pointer; the caller's is left dangling, so callers
  // return straight after.
  g_clear_error(&error);
  return message;
}

}  // namespace

Result<RgbaImage, SystemError> decode_png(std::span<const std::uint8_t> bytes) {
  GError* error = nullptr;
  LoaderPtr loader(gdk_pixbuf_loader_new_with_type("png", &error));
  if (!loader) {
    return png_error(take_message(error));
  }
  // close() is always called: a loader dropped open warns on the console.
  bool written = gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), &error);
  // After a failed write, error is already set, and GLib wants an unset one, so close gets null
  // and the first message survives.
  bool closed = gdk_pixbuf_loader_close(loader.get(), written ? &error : nullptr);
  if (!written || !closed) {
    return png_error(take_message(error));
  }
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());  // owned by the loader
  if (pixbuf == nullptr || gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB ||
      gdk_pixbuf_get_bits_per_sample(pixbuf) != 8) {
    return png_error("unsupported pixel format");
  }

  const auto width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(pixbuf));
  const auto height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(pixbuf));
  const auto channels = static_cast<std::size_t>(gdk_pixbuf_get_n_channels(pixbuf));
  // Rows may be padded: 5 RGB pixels take 15 bytes but can have a stride of 16, so each row starts
  // at row * stride.
  const auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf));
  const bool has_alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  const guint8* source = gdk_pixbuf_read_pixels(pixbuf);

  RgbaImage image{.width = width, .height = height, .pixels = {}};
  // Widening width first keeps the product out of 32 bits, where 65536 * 65536 would wrap to 0.
  image.pixels.reserve(std::size_t{width} * height * 4);
  for (std::uint32_t row = 0; row < height; ++row) {
    const guint8* pixel = source + row * stride;
    for (std::uint32_t column = 0; column < width; ++column, pixel += channels) {
      // Without alpha, (10, 20, 30) becomes (10, 20, 30, 255); pixel[3] would then be the next
      // pixel's red or lie past the last row.
      image.pixels.insert(image.pixels.end(),
                          {pixel[0], pixel[1], pixel[2], has_alpha ? pixel[3] : guint8{255}});
    }
  }
  return image;
}

}  // namespace tovik
